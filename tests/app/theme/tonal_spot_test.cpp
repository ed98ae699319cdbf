/*
 * Follows each seed colour through the stages of the theme code: its hue, chroma and tone, the
 * palettes built from it, their key colours, and the roles of the dark and light schemes. The
 * expected values come from a JSON file loaded once for the fixture. Colours are compared as hex
 * text and must match exactly, while measured hue, chroma and tone get a small tolerance. The
 * solver tests at the end need no file and check properties that must hold for any correct result.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/theme/hct.h"
#include "app/theme/tonal_palette.h"
#include "app/theme/tonal_spot_scheme.h"

// Checks the colour science against values produced by the reference colour library for the
// eight accent colours and seven edge-case seeds (black, white, grey, pure primaries).
namespace velto::theme {
namespace {

using nlohmann::json;

// The reference data gives floats rounded to six decimals.
constexpr double kFloatTolerance = 1e-5;

// Drops the leading # and sets full alpha, so "#FF0000" becomes 0xFFFF0000.
uint32_t parseHex(const std::string& hex) {
    return 0xFF000000u | static_cast<uint32_t>(std::stoul(hex.substr(1), nullptr, 16));
}

std::string toHex(uint32_t argb) {
    // Room for #, six digits and the terminator. The alpha is masked off below, as it would
    // otherwise print as two more digits and push the last ones out of the buffer.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", argb & 0xFFFFFFu);
    return text;
}

void expectHct(const Hct& actual, const json& expected) {
    EXPECT_NEAR(actual.hue, expected.at("hue").get<double>(), kFloatTolerance);
    EXPECT_NEAR(actual.chroma, expected.at("chroma").get<double>(), kFloatTolerance);
    EXPECT_NEAR(actual.tone, expected.at("tone").get<double>(), kFloatTolerance);
}

struct PaletteName {
    const char* name;
    TonalPalette TonalSpotPalettes::*palette;
};

// The names are also keys in the reference file, and at() throws for one it does not find, so a
// misspelt name fails the test.
constexpr PaletteName kPalettes[] = {
    {"primary", &TonalSpotPalettes::primary},
    {"secondary", &TonalSpotPalettes::secondary},
    {"tertiary", &TonalSpotPalettes::tertiary},
    {"neutral", &TonalSpotPalettes::neutral},
    {"neutralVariant", &TonalSpotPalettes::neutralVariant},
    {"error", &TonalSpotPalettes::error},
};

class TonalSpotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The folder macro must expand to a string literal, because it is joined to the file name
        // at compile time.
        std::ifstream file(VELTO_TEST_DATA_DIR "/m3_tonal_spot.json");
        ASSERT_TRUE(file) << "missing reference data in " VELTO_TEST_DATA_DIR;
        reference_ = json::parse(file);
    }

    static const json& seeds() { return reference_.at("seeds"); }

    static json reference_;
};

json TonalSpotTest::reference_;

TEST_F(TonalSpotTest, SeedHctMatchesReference) {
    // The loops over the seeds would pass without comparing anything if the list were empty; this
    // count rules that out.
    ASSERT_EQ(seeds().size(), 15u);
    for (const json& seed : seeds()) {
        SCOPED_TRACE(seed.at("seed").get<std::string>());
        expectHct(Hct::fromArgb(parseHex(seed.at("seed"))), seed.at("hct"));
    }
}

TEST_F(TonalSpotTest, PaletteTonesMatchReference) {
    for (const json& seed : seeds()) {
        const TonalSpotPalettes palettes = tonalSpotPalettes(parseHex(seed.at("seed")));
        for (const PaletteName& entry : kPalettes) {
            SCOPED_TRACE(seed.at("seed").get<std::string>() + " " + entry.name);
            const json& expected = seed.at("palettes").at(entry.name);
            const TonalPalette& palette = palettes.*entry.palette;
            EXPECT_NEAR(palette.hue(), expected.at("hue").get<double>(), kFloatTolerance);
            // Compared exactly, unlike the hue: the palette must hold the very number the file
            // gives.
            EXPECT_EQ(palette.chroma(), expected.at("chroma").get<double>());
            for (const json& tone : reference_.at("palette_tones")) {
                // JSON object keys are text, so tone 40 is looked up as "40".
                const std::string key = std::to_string(tone.get<int>());
                EXPECT_EQ(toHex(palette.tone(tone.get<int>())),
                          expected.at("tones").at(key).get<std::string>())
                    << "tone " << key;
            }
        }
    }
}

TEST_F(TonalSpotTest, KeyColoursMatchReference) {
    for (const json& seed : seeds()) {
        const TonalSpotPalettes palettes = tonalSpotPalettes(parseHex(seed.at("seed")));
        for (const PaletteName& entry : kPalettes) {
            SCOPED_TRACE(seed.at("seed").get<std::string>() + " " + entry.name);
            const json& expected = seed.at("palettes").at(entry.name).at("key_color");
            // The parentheses are needed because .* binds less tightly than the member call after
            // it.
            const uint32_t key = (palettes.*entry.palette).keyColor();
            EXPECT_EQ(toHex(key), expected.at("hex").get<std::string>());
            // Measured from the key colour itself, after its rounding to eight bits per channel,
            // not from the hue and chroma the palette holds.
            expectHct(Hct::fromArgb(key), expected);
        }
    }
}

TEST_F(TonalSpotTest, EveryRoleMatchesReferenceInBothModes) {
    for (const json& seed : seeds()) {
        for (const bool dark : {true, false}) {
            const std::string mode = dark ? "dark" : "light";
            SCOPED_TRACE(seed.at("seed").get<std::string>() + " " + mode);
            const Scheme scheme = tonalSpot(parseHex(seed.at("seed")), dark);
            const json& colours = seed.at(mode);
            const json& tones = seed.at(mode + "_tones");
            // Each table row carries a pointer to its Scheme field and a tone for each mode, so
            // one loop checks both the colour and the tone under the same name.
            for (const SchemeRole& role : schemeRoles()) {
                const std::string name(role.name);
                EXPECT_EQ(toHex(scheme.*role.member), colours.at(name).get<std::string>()) << name;
                EXPECT_EQ(dark ? role.darkTone : role.lightTone, tones.at(name).get<int>()) << name;
            }
        }
    }
}

TEST_F(TonalSpotTest, RoleTableNamesEveryReferenceRoleOnce) {
    std::set<std::string> tableNames;
    for (const SchemeRole& role : schemeRoles()) {
        // emplace reports false when the name is already in the set.
        EXPECT_TRUE(tableNames.emplace(role.name).second) << "duplicate " << role.name;
    }
    std::set<std::string> referenceNames;
    for (const auto& [name, colour] : seeds().at(0).at("dark").items()) referenceNames.insert(name);
    EXPECT_EQ(tableNames, referenceNames);
    // Scheme's fields are 32-bit colours without padding, so its size gives their number; a field
    // added without a table row makes the two sides differ.
    EXPECT_EQ(sizeof(Scheme), schemeRoles().size() * sizeof(uint32_t))
        << "a Scheme field is missing from the role table";
}

TEST(HctSolverTest, HueIsTakenModulo360) {
    for (const double hue : {0.0, 25.0, 116.53, 209.49, 303.52}) {
        SCOPED_TRACE(hue);
        EXPECT_EQ(solve(hue + 360.0, 36.0, 40.0), solve(hue, 36.0, 40.0));
        // Gives negative hues as well: 25 becomes -335 and must solve to the same colour.
        EXPECT_EQ(solve(hue - 360.0, 36.0, 40.0), solve(hue, 36.0, 40.0));
    }
}

TEST(HctSolverTest, SolvedColoursKeepToneAndHue) {
    // Out-of-gamut chroma is given up rather than tone or hue; eight-bit quantisation limits how
    // closely either is met. The hue error is measured as a distance in the chroma plane, since
    // the hue angle of a dull colour is loosely defined.
    for (double hue = 0.0; hue < 360.0; hue += 15.0) {
        for (double tone = 10.0; tone <= 90.0; tone += 10.0) {
            for (const double chroma : {8.0, 36.0, 200.0}) {
                SCOPED_TRACE(testing::Message() << hue << "/" << chroma << "/" << tone);
                const Hct solved = Hct::fromArgb(solve(hue, chroma, tone));
                // remainder brings the difference into -180 to 180 degrees, so hues of 359 and 1
                // count as 2 apart, not 358.
                const double hueError =
                    std::remainder(solved.hue - hue, 360.0) * std::numbers::pi / 180.0;
                EXPECT_NEAR(solved.tone, tone, 0.5);
                // The chord between the two hues on a circle of the smaller chroma. An error of 10
                // degrees gives about 1.4 at chroma 8, which passes, but about 6.3 at chroma 36,
                // which fails.
                EXPECT_LE(2.0 * std::min(solved.chroma, chroma) * std::abs(std::sin(hueError / 2)),
                          1.5);
                // Chroma may fall far short, as it must for 200, but may exceed the request only
                // by the rounding margin.
                EXPECT_LE(solved.chroma, chroma + 1.0);
            }
        }
    }
}

TEST(HctSolverTest, ExtremeTonesAndZeroChromaGiveGreys) {
    // At tone 0 and tone 100 only black and white are possible, so the requested chroma of 50 is
    // dropped.
    EXPECT_EQ(solve(120.0, 50.0, 0.0), 0xFF000000u);
    EXPECT_EQ(solve(120.0, 50.0, 100.0), 0xFFFFFFFFu);
    const uint32_t grey = solve(120.0, 0.0, 50.0);
    EXPECT_EQ(grey, 0xFF777777u);
}

}  // namespace
}  // namespace velto::theme
