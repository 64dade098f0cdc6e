#pragma once
// The VST3 binary the host-level tests load: this build's (RUV_VST3_BINARY), or another copy of
// the same module named by the environment variable RUV_VST3_BINARY. The Windows setup program's
// test points it at the module where the setup program installed it.
#include <cstdlib>

namespace test
{
    inline const char* vst3Binary()
    {
        static const char* const binary = []
        {
            const char* fromEnvironment = std::getenv ("RUV_VST3_BINARY");
            return fromEnvironment != nullptr && *fromEnvironment != 0 ? fromEnvironment : RUV_VST3_BINARY;
        }();
        return binary;
    }
}
