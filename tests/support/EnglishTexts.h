#pragma once

#include <gtest/gtest.h>

#include "LanguageTexts.h"

// The program reads its texts from the file of the language that start-up
// chose (g_Lcid); tests of windows that show texts read the English file
// that the build writes beside them. Register it once per test program:
//   const auto* const kEnglish = testing::AddGlobalTestEnvironment(new EnglishTexts);
class EnglishTexts : public testing::Environment {
public:
    void SetUp() override { g_Lcid.store(1033); }
};
