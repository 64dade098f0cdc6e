/*
 * Plays a MIDI sequence through a prepared plug-in in blocks of at most blockSize samples. Each
 * block takes the events and parameter moves whose sample falls inside it, runs the plug-in in
 * place on a cleared buffer, and hands the first two output channels to the sink. The constructor
 * only stores its arguments, and render() keeps its progress in rendered.
 */
#include "OfflineRenderer.h"

#include <cmath>

namespace rir::render
{

OfflineRenderer::OfflineRenderer (juce::AudioPluginInstance& pluginToPlay, double rate, int samplesPerBlock)
    : plugin (pluginToPlay), sampleRate (rate), blockSize (samplesPerBlock)
{
}

bool OfflineRenderer::render (const juce::MidiMessageSequence& events, double tailSeconds, const BlockSink& sink,
                              const juce::Array<ParameterMove>& moves)
{
    // Seconds round to the nearest sample: 1.5 s at 48000 Hz is sample 72000.
    const auto toSample = [this] (double seconds) { return (juce::int64) std::llround (seconds * sampleRate); };

    const double endSeconds = (events.getNumEvents() > 0 ? events.getEndTime() : 0.0) + tailSeconds;
    const juce::int64 totalSamples = toSample (endSeconds);

    // The plug-in has no inputs; the buffer holds as many channels as either side uses.
    const int numChannels = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::AudioBuffer<float> stereo (2, blockSize);
    juce::MidiBuffer midi;

    int next = 0;
    for (rendered = 0; rendered < totalSamples;)
    {
        // The last block is shorter: a last event at 4.0 s plus a 1.5 s tail is 264000 samples at
        // 48 kHz, which is 515 blocks of 512 and one of 320.
        const int length = (int) juce::jmin ((juce::int64) blockSize, totalSamples - rendered);

        midi.clear();
        for (; next < events.getNumEvents(); ++next)
        {
            const auto& message = events.getEventPointer (next)->message;
            // next carries over between blocks. An event at or past this block's end waits for a
            // later block, and one that rounds to before the block start goes at offset 0.
            const auto position = toSample (message.getTimeStamp()) - rendered;
            if (position >= length)
                break;
            midi.addEvent (message, (int) juce::jmax ((juce::int64) 0, position));
        }

        // As a host's automation: the value reaches the plug-in with the block.
        for (const auto& move : moves)
            if (const auto at = toSample (move.seconds); at >= rendered && at < rendered + length)
                if (auto* parameter = plugin.getParameters()[move.index])
                    parameter->setValue (move.normalisedValue);

        // The buffer is resized without reallocating and cleared each time, because the plug-in
        // writes into the same buffer it reads as input.
        buffer.setSize (numChannels, length, false, false, true);
        buffer.clear();
        plugin.processBlock (buffer, midi);

        stereo.setSize (2, length, false, false, true);
        stereo.copyFrom (0, 0, buffer, 0, 0, length);
        // A mono plug-in's one channel goes to both sides.
        stereo.copyFrom (1, 0, buffer, plugin.getTotalNumOutputChannels() > 1 ? 1 : 0, 0, length);

        if (! sink (stereo))
            return false;

        rendered += length;
    }

    return true;
}

} // namespace rir::render
