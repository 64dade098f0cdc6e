// JUCE's audio-basics module as one unity file, from the mended copy in the build tree.
#include <juce_audio_basics/juce_audio_basics.cpp>
