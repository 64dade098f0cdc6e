#pragma once

// Include after the JUCE headers, as XDisplay.h.
#include "XDisplay.h"

#include <gtest/gtest.h>

namespace test
{
    // Why a test that opens real windows did not run.
    inline constexpr const char* noDisplay = "no X display: run under xvfb-run";
}

// Skips the calling test when its display did not open. The empty branch keeps a following
// `else` of the caller's from binding to the macro's `if`.
#define RUV_SKIP_WITHOUT_DISPLAY(display) \
    if ((display).isOpen()) {} else GTEST_SKIP() << test::noDisplay
