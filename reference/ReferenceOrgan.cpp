/*
 * Renders the organ sample by sample in double precision. Each voice sums nine sine partials at
 * fixed ratios of the note frequency, shapes them with percussion, attack and release envelopes,
 * vibrato and a rotating pan, and adds them into the buffer. Organ::process clears the buffer and
 * lets the framework's Synthesiser run the voices. It then passes every channel through a biased
 * tanh overdrive with antiderivative anti-aliasing, and then a smoothed output gain. prepare must
 * come first, since it sets both gain ramps and the overdrive memory for the rate.
 */
#include "ReferenceOrgan.h"

#include <cmath>

namespace reference
{
namespace
{
    constexpr double twoPi = 6.28318530718;
    constexpr int numPartials = 9;
    // Indexed by drawbar; indices 3 and 4, with ratios 2.0 and 3.0, also receive percussion.
    constexpr double partialRatios[numPartials] { 0.5, 1.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0 };

    // The float 0.3f widened to double, so the bias equals a float constant of 0.3, not the double
    // 0.3.
    constexpr double bias = (double) 0.3f;
    constexpr double adaaTolerance = 1e-6;

    double tanhOfBias()
    {
        // The volatile read keeps the compiler from folding tanh at compile time, so the library
        // computes it at run time.
        volatile double c = bias;
        return std::tanh (c);
    }

    // Decays to 1/e after the given time: 0.2 s at 48000 Hz gives exp(-1/9600), about 0.999896.
    float onePoleCoefficient (double seconds, double sampleRate)
    {
        return (float) std::exp (-1.0 / (seconds * sampleRate));
    }

    class Sound : public juce::SynthesiserSound
    {
    public:
        bool appliesToNote (int) override    { return true; }
        bool appliesToChannel (int) override { return true; }
    };

    class Voice : public juce::SynthesiserVoice
    {
    public:
        explicit Voice (const Parameters& p) : params (p) {}

        bool canPlaySound (juce::SynthesiserSound* sound) override { return dynamic_cast<Sound*> (sound) != nullptr; }

        void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int) override
        {
            velocityGain = velocity * 0.6f + 0.4f;
            frequency = 440.0 * std::pow (2.0, (midiNoteNumber - 69) / 12.0);
            for (auto& phase : partialPhase)
                phase = 0.0;
            vibratoPhase = 0.0;
            panPhase = 0.0;
            attackLevel = 0.0f;
            keyDown = true;
            percussionEnv = 1.0f;
            releaseLevel = 1.0f;
        }

        void stopNote (float, bool allowTailOff) override
        {
            // With tail-off the voice keeps sounding while renderNextBlock decays releaseLevel;
            // otherwise it is silenced and freed now.
            if (allowTailOff)
            {
                keyDown = false;
                return;
            }
            releaseLevel = 0.0f;
            clearCurrentNote();
        }

        void pitchWheelMoved (int) override {}
        void controllerMoved (int, int) override {}

        using juce::SynthesiserVoice::renderNextBlock;
        void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override
        {
            if (releaseLevel <= 0.0001f)
                return;

            // Parameters are loaded once per call, so a change takes effect from the next call.
            float bars[numPartials];
            for (int k = 0; k < numPartials; ++k)
                bars[k] = params.bar (k).load();
            const float perc = params.perc().load();
            const float vibrato = params.vibrato().load();
            const float rotary = params.rotary().load();

            const double sampleRate = getSampleRate();
            if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
                return;

            const float percussionCoefficient = onePoleCoefficient (0.2, sampleRate);
            const float releaseCoefficient = onePoleCoefficient (0.008, sampleRate);
            const float attackCoefficient = onePoleCoefficient (0.004, sampleRate);

            if (numSamples > 0)
            {
                // Phases count in cycles: vibrato runs at 6.4 Hz, the pan from 0.5 Hz at rotary 0
                // to 7 Hz at rotary 1, and vibrato bends pitch by up to 0.006 × vibrato octaves.
                const double vibratoIncrement = 6.4 / sampleRate;
                const double panIncrement = (0.5 + 6.5 * rotary) / sampleRate;
                const double vibratoDepth = 0.006 * vibrato;

                double baseIncrement[numPartials];
                for (int k = 0; k < numPartials; ++k)
                    baseIncrement[k] = partialRatios[k] * frequency / sampleRate;

                const bool held = keyDown;
                const int numChannels = outputBuffer.getNumChannels();
                auto* left = numChannels > 0 ? outputBuffer.getWritePointer (0) : nullptr;
                auto* right = numChannels > 1 ? outputBuffer.getWritePointer (1) : nullptr;

                for (int n = startSample; n < startSample + numSamples; ++n)
                {
                    vibratoPhase += vibratoIncrement;
                    if (vibratoPhase >= 1.0) vibratoPhase -= 1.0;
                    panPhase += panIncrement;
                    if (panPhase >= 1.0) panPhase -= 1.0;

                    const double pitchFactor = vibratoDepth == 0.0 ? 1.0 : std::pow (2.0, vibratoDepth * std::sin (twoPi * vibratoPhase));

                    float sum = 0.0f;
                    for (int k = 0; k < numPartials; ++k)
                    {
                        auto& phase = partialPhase[k];
                        phase += pitchFactor * baseIncrement[k];
                        if (phase >= 1.0) phase -= 1.0;

                        float amplitude = bars[k];
                        if (k == 3 || k == 4)
                            amplitude += percussionEnv * perc;

                        if (amplitude > 0.001f)
                            sum += (float) std::sin (twoPi * phase) * amplitude;
                    }

                    percussionEnv *= percussionCoefficient;
                    // Attack rises toward 1 with a 4 ms time constant; release falls toward 0 with
                    // 8 ms only once the key is up.
                    attackLevel = (attackLevel - 1.0f) * attackCoefficient + 1.0f;
                    if (! held)
                        releaseLevel *= releaseCoefficient;

                    // The pan swings between 0.15 and 0.85; at pan 0.5 each side gets y × 0.7.
                    const float pan = (float) std::sin (twoPi * panPhase) * 0.35f + 0.5f;
                    const float y = sum * (attackLevel * (velocityGain * 0.18f * releaseLevel));

                    if (left != nullptr)
                        left[n] += (1.0f - pan) * y * (2.0f * 0.7f);
                    if (right != nullptr)
                        right[n] += y * pan * (2.0f * 0.7f);
                }
            }

            // Once release falls below the threshold the voice frees itself so the synthesiser can
            // reuse it.
            if (releaseLevel <= 0.0001f)
                clearCurrentNote();
        }

    private:
        const Parameters& params;
        double partialPhase[numPartials] {};
        double frequency = 440.0;
        double vibratoPhase = 0.0, panPhase = 0.0;
        float velocityGain = 1.0f, percussionEnv = 0.0f, releaseLevel = 0.0f, attackLevel = 0.0f;
        bool keyDown = false;
    };
}

// Returns the mean of tanh between the previous and the current argument, computed as the
// difference of log cosh over the step. The two memory values carry that pair across calls and
// blocks.
float overdriveSample (float x, float gain, double& previousArgument, double& previousAntiderivative)
{
    const double u = (double) x * (double) gain + bias;
    const double antiderivative = std::log (std::cosh (u));
    const double delta = u - previousArgument;

    // For a step under adaaTolerance the quotient loses precision, so tanh at the midpoint
    // replaces it.
    const double shaped = std::abs (delta) < adaaTolerance
                            ? std::tanh ((previousArgument + u) * 0.5)
                            : (antiderivative - previousAntiderivative) / delta;

    previousArgument = u;
    previousAntiderivative = antiderivative;

    // Subtracting tanh(bias) maps a steady zero input to zero; 1/tanh(gain) is about 1.313 at gain
    // 1 and almost exactly 1 at gain 24.
    const float compensation = (float) (1.0 / std::tanh ((double) gain));
    return compensation * (float) (shaped - tanhOfBias());
}

// Voices bind to the member copy, not p, so the reference they hold lives as long as the organ.
Organ::Organ (const Parameters& p) : parameters (p)
{
    synth.addSound (new Sound());
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new Voice (parameters));
    synth.setNoteStealingEnabled (true);
}

void Organ::prepare (double sampleRate)
{
    synth.setCurrentPlaybackSampleRate (sampleRate);
    for (int i = 0; i < synth.getNumVoices(); ++i)
        synth.getVoice (i)->setCurrentPlaybackSampleRate (sampleRate);

    // 20 ms in samples, 960 at 48000 Hz; an unusable rate gives 0, so gain changes apply at once.
    const int ramp = std::isfinite (sampleRate) && sampleRate > 0.0 ? (int) std::floor (0.02 * sampleRate) : 0;
    driveGain.reset (ramp);
    outputGain.reset (ramp);
    driveState = {};
}

void Organ::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numOutputChannels)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    buffer.clear();
    synth.renderNextBlock (buffer, midi, 0, numSamples);
    applyOverdrive (buffer);
    applyOutputVolume (buffer, juce::jmin (numOutputChannels, buffer.getNumChannels()));

    // The peak covers every channel, including any that the volume left untouched.
    peak = buffer.getNumChannels() > 0 ? buffer.getMagnitude (0, numSamples) : 0.0f;
}

void Organ::applyOverdrive (juce::AudioBuffer<float>& buffer)
{
    // Drive 0 gives gain 1, drive 1 gives 24.
    driveGain.setTargetValue (1.0f + 23.0f * parameters.drive().load());

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        // Channel 0 has its own memory; channels 1 and up share slot 1.
        auto& memory = driveState[channel == 0 ? 0 : 1];
        auto* samples = buffer.getWritePointer (channel);

        // The ramp steps once per sample of each channel in turn: a 512-sample stereo block takes
        // 1024 steps, so channel 1 continues from where channel 0 left the gain.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = overdriveSample (samples[i], driveGain.getNextValue(),
                                          memory.previousArgument, memory.previousAntiderivative);
    }
}

void Organ::applyOutputVolume (juce::AudioBuffer<float>& buffer, int numChannels)
{
    // The parameter is in decibels: -6 dB gives about 0.501.
    outputGain.setTargetValue (juce::Decibels::decibelsToGain (parameters.volume().load()));

    // The gain steps once per sample and is shared by every channel it touches.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float gain = outputGain.getNextValue();
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.getWritePointer (channel)[i] *= gain;
    }
}
}
