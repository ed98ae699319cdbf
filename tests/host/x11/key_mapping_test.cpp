/*
 * Pins down the translation from numeric virtual key codes and hotkey flags to X keysyms and core
 * modifier masks. No display is needed, since the functions are called directly. Keys and flags
 * are first tested apart, then together through chordForHotkey, which joins both results into one
 * KeyChord.
 */
#include "host/x11/key_mapping.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

namespace velto::host {
namespace {

struct KeyCase {
    int32_t virtualKey;
    xcb_keysym_t keysym;
};

class VirtualKeyTest : public testing::TestWithParam<KeyCase> {};

// Letter codes yield the lowercase keysym, so 65 gives XK_a even when the chord includes Shift.
TEST_P(VirtualKeyTest, MapsToKeysym) {
    EXPECT_EQ(keysymForVirtualKey(GetParam().virtualKey), GetParam().keysym);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VirtualKeyTest,
    testing::Values(KeyCase{65, XK_a}, KeyCase{69, XK_e}, KeyCase{90, XK_z}, KeyCase{48, XK_0},
                    KeyCase{57, XK_9}, KeyCase{112, XK_F1}, KeyCase{123, XK_F12},
                    KeyCase{135, XK_F24}, KeyCase{44, XK_Print}, KeyCase{27, XK_Escape},
                    KeyCase{32, XK_space}, KeyCase{13, XK_Return}, KeyCase{9, XK_Tab},
                    KeyCase{8, XK_BackSpace}, KeyCase{45, XK_Insert}, KeyCase{46, XK_Delete},
                    KeyCase{36, XK_Home}, KeyCase{35, XK_End}, KeyCase{33, XK_Prior},
                    KeyCase{34, XK_Next}, KeyCase{37, XK_Left}, KeyCase{38, XK_Up},
                    KeyCase{39, XK_Right}, KeyCase{40, XK_Down}, KeyCase{96, XK_KP_0},
                    KeyCase{105, XK_KP_9}, KeyCase{0xBA, XK_semicolon}));

TEST(VirtualKeyTest, UnknownCodesHaveNoKeysym) {
    // Several codes sit just outside the accepted ranges: 47 and 58 around the digits, 64 and 91
    // around the letters, 136 after F24. The last one equals 65 in its low 16 bits and must not be
    // truncated to it.
    for (int32_t code : {0, 7, 47, 58, 64, 91, 136, 255, 256, -65, 65 + 0x10000}) {
        EXPECT_FALSE(keysymForVirtualKey(code)) << code;
    }
}

TEST(HotkeyFlagsTest, MapToCoreModifiers) {
    EXPECT_EQ(modifiersForHotkeyFlags(0), 0);
    EXPECT_EQ(modifiersForHotkeyFlags(kHotkeyAlt), XCB_MOD_MASK_1);
    EXPECT_EQ(modifiersForHotkeyFlags(kHotkeyControl), XCB_MOD_MASK_CONTROL);
    EXPECT_EQ(modifiersForHotkeyFlags(kHotkeyShift), XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(modifiersForHotkeyFlags(kHotkeyWin), XCB_MOD_MASK_4);
    EXPECT_EQ(modifiersForHotkeyFlags(6), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(modifiersForHotkeyFlags(15),
              XCB_MOD_MASK_1 | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4);
}

// The no-repeat flag is accepted but leaves the modifier mask unchanged, whereas one unknown bit
// refuses the whole value.
TEST(HotkeyFlagsTest, NoRepeatAddsNothingAndUnknownBitsAreRefused) {
    EXPECT_EQ(modifiersForHotkeyFlags(kHotkeyNoRepeat | 6), modifiersForHotkeyFlags(6));
    EXPECT_FALSE(modifiersForHotkeyFlags(0x10));
    EXPECT_FALSE(modifiersForHotkeyFlags(-1));
}

TEST(HotkeyChordTest, NeedsBothPartsKnown) {
    EXPECT_EQ(chordForHotkey(6, 65), (KeyChord{XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, XK_a}));
    EXPECT_EQ(chordForHotkey(0, 44), (KeyChord{0, XK_Print}));
    // One unknown half is enough to refuse the chord: first the key 7, then the flag 0x20.
    EXPECT_FALSE(chordForHotkey(6, 7));
    EXPECT_FALSE(chordForHotkey(0x20, 65));
}

}  // namespace
}  // namespace velto::host
