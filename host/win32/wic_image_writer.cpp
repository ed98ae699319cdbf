#include "wic_image_writer.h"

#include "host/pixel_rows.h"
#include "win32_handles.h"

#include <wincodec.h>

#include <filesystem>
#include <vector>

namespace velto::host::win32 {
namespace {

constexpr float kJpegQuality = 0.92f;

// The rows the encoder takes, from the top: 24-bit B,G,R padded to the stride, or straight
// 32-bit B,G,R,A for a PNG that keeps transparency.
struct Rows {
    std::vector<uint8_t> bytes;
    uint32_t stride = 0;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
};

bool convert(const uint8_t* pixels, int w, int h, bool rgba, bool jpg, Rows& rows) {
    const auto layout = rowLayout(w, h);
    if (!layout || w == 0 || h == 0) return false;
    if (!jpg && hasTransparency(pixels, w, h)) {
        rows.stride = 4 * uint32_t(w);
        rows.bytes.resize(size_t(rows.stride) * size_t(h));
        rows.format = GUID_WICPixelFormat32bppBGRA;
        straightBgra(pixels, w, h, rgba, rows.bytes.data());
        return true;
    }
    rows.bytes.resize(layout->imageSize);
    rows.stride = layout->stride;
    return convertRows(pixels, w, h, rgba, RowOrder::topDown, rows.bytes.data());
}

bool setJpegQuality(IPropertyBag2* options) {
    PROPBAG2 option{};
    option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = kJpegQuality;
    return SUCCEEDED(options->Write(1, &option, &value));
}

bool encode(const Rows& rows, int w, int h, const std::wstring& path, bool jpg) {
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory)))) {
        return false;
    }
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE))) {
        return false;
    }
    ComPtr<IWICBitmapEncoder> encoder;
    const GUID& container = jpg ? GUID_ContainerFormatJpeg : GUID_ContainerFormatPng;
    if (FAILED(factory->CreateEncoder(container, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache))) {
        return false;
    }
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (FAILED(encoder->CreateNewFrame(&frame, &options))) return false;
    // An encoder that ignores the quality still writes a valid file.
    if (jpg) setJpegQuality(options.Get());
    if (FAILED(frame->Initialize(options.Get())) || FAILED(frame->SetSize(UINT(w), UINT(h)))) {
        return false;
    }
    WICPixelFormatGUID format = rows.format;
    if (FAILED(frame->SetPixelFormat(&format)) || format != rows.format) {
        return false;
    }
    auto* data = const_cast<BYTE*>(rows.bytes.data());
    return SUCCEEDED(frame->WritePixels(UINT(h), rows.stride, UINT(rows.bytes.size()), data)) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// A new empty file with a unique name in the folder of path; empty when none can be made there.
std::wstring temporaryBeside(const std::wstring& path) {
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (folder.empty()) folder = L".";
    wchar_t name[MAX_PATH + 1] = {};
    if (GetTempFileNameW(folder.c_str(), L"vlt", 0, name) == 0) return {};
    return name;
}

// A read-only file or a folder at path is not replaced. Checked here because not every system
// refuses to rename over a read-only file.
bool replaceable(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
}

}  // namespace

bool saveImageFile(const uint8_t* pixels, int w, int h, bool rgba, const std::wstring& path,
                   bool jpg) {
    Rows rows;
    if (path.empty() || !replaceable(path) || !convert(pixels, w, h, rgba, jpg, rows)) return false;
    const std::wstring temporary = temporaryBeside(path);
    if (temporary.empty()) return false;
    // The encoder's objects are all released before the file is renamed.
    const bool written = encode(rows, w, h, temporary, jpg);
    if (written && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        return true;
    }
    DeleteFileW(temporary.c_str());
    return false;
}

}  // namespace velto::host::win32
