#pragma once

// Owners of the system's handles, GDI objects, COM objects and strings: each is released by the
// routine that obtained it, on every path out of it.

#include <windows.h>

#include <objbase.h>
#include <wrl/client.h>

#include <utility>

namespace velto::host::win32 {

using Microsoft::WRL::ComPtr;

// A value released by Release(value) unless it is the empty value.
template <class T, auto Release, T Empty = T{}>
class UniqueValue {
public:
    UniqueValue() = default;
    explicit UniqueValue(T value) : value_(value) {}
    ~UniqueValue() { reset(); }
    UniqueValue(UniqueValue&& other) noexcept : value_(other.release()) {}
    UniqueValue& operator=(UniqueValue&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueValue(const UniqueValue&) = delete;
    UniqueValue& operator=(const UniqueValue&) = delete;

    T get() const { return value_; }
    explicit operator bool() const { return value_ != Empty; }
    // Gives up ownership, for a value the system now owns.
    T release() { return std::exchange(value_, Empty); }
    void reset(T value = Empty) {
        if (value_ != Empty) Release(value_);
        value_ = value;
    }

private:
    T value_ = Empty;
};

namespace detail {
inline void closeHandle(HANDLE h) {
    CloseHandle(h);
}
inline void deleteObject(HGDIOBJ o) {
    DeleteObject(o);
}
inline void deleteDc(HDC dc) {
    DeleteDC(dc);
}
inline void globalFree(HGLOBAL g) {
    GlobalFree(g);
}
inline void destroyWindow(HWND w) {
    DestroyWindow(w);
}
inline void coTaskMemFree(PWSTR s) {
    CoTaskMemFree(s);
}
inline void freeLibrary(HMODULE m) {
    FreeLibrary(m);
}
inline void regCloseKey(HKEY k) {
    RegCloseKey(k);
}
}  // namespace detail

using UniqueHandle = UniqueValue<HANDLE, detail::closeHandle>;
using UniqueGdiObject = UniqueValue<HGDIOBJ, detail::deleteObject>;
using UniqueBitmap = UniqueValue<HBITMAP, detail::deleteObject>;
using UniqueRegion = UniqueValue<HRGN, detail::deleteObject>;
using UniqueBrush = UniqueValue<HBRUSH, detail::deleteObject>;
using UniqueMemoryDc = UniqueValue<HDC, detail::deleteDc>;
using UniqueGlobal = UniqueValue<HGLOBAL, detail::globalFree>;
using UniqueWindow = UniqueValue<HWND, detail::destroyWindow>;
using UniqueCoTaskString = UniqueValue<PWSTR, detail::coTaskMemFree>;
using UniqueLibrary = UniqueValue<HMODULE, detail::freeLibrary>;
using UniqueRegKey = UniqueValue<HKEY, detail::regCloseKey>;

// A window's device context, given back with ReleaseDC.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context, put back out when the scope ends.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~SelectedObject() {
        if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// COM on this thread for the scope, in the given apartment.
class ComApartment {
public:
    explicit ComApartment(DWORD model) : result_(CoInitializeEx(nullptr, model)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool ok() const { return SUCCEEDED(result_); }

private:
    HRESULT result_;
};

// A locked global memory block, unlocked when the scope ends.
class LockedGlobal {
public:
    explicit LockedGlobal(HGLOBAL block) : block_(block), data_(::GlobalLock(block)) {}
    ~LockedGlobal() {
        if (data_) GlobalUnlock(block_);
    }
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;
    void* data() const { return data_; }

private:
    HGLOBAL block_;
    void* data_;
};

}  // namespace velto::host::win32
