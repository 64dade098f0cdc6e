// JUCE's core module as one unity file, from the mended copy in the build tree.
#include <juce_core/juce_core.cpp>
