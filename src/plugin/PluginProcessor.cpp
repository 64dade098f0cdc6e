/*
 * Connects the host to the organ engine. The constructor gives the engine pointers to the
 * parameters' live values. Each block passes its MIDI through the keyboard link, the program bank
 * and the controller mappings, which may move parameters, before the engine renders and its peak
 * is stored for the meter. Program and state calls are passed to the program bank and the saved
 * state, inside a MessageThreadHold.
 */
#include "plugin/PluginProcessor.h"

#include "engine/OrganDesign.h"
#include "plugin/Params.h"

// Members are built in their declaration order, so apvts exists before engine is built from
// liveValues().
OrganProcessor::OrganProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", Params::createLayout()),
      engine (liveValues())
{
    programBank.onProgramLoaded = [this] { hostWorkarounds.programChosen(); };
    standaloneCompanion = StandaloneCompanion::makeFor (*this);
    // The constructor body runs only after every member is built, so the hold taken first in
    // lifetimeHold ends here, once construction is done.
    lifetimeHold.reset();
}

// The live values the engine reads, resolved once here, never by name while processing.
Params::LiveValues OrganProcessor::liveValues() const
{
    Params::LiveValues live {};
    for (size_t i = 0; i < Params::count; ++i)
        live[i] = apvts.getRawParameterValue (Params::table[i].id);

    return live;
}

OrganProcessor::~OrganProcessor()
{
    // The destructor body runs before any member is destroyed, and lifetimeHold, declared first,
    // is destroyed last, so this hold spans the destruction of every other member.
    lifetimeHold.emplace (wrapperType); // released once every other part is gone
}

const juce::String OrganProcessor::getName() const { return "RUV AZOZU"; }

//==============================================================================
void OrganProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
}

void OrganProcessor::releaseResources() {}

void OrganProcessor::reset()
{
    engine.reset();
    meterLevels.peak().store (0.0f, std::memory_order_relaxed);
}

void OrganProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();

    // The on-screen keyboard's notes join the host's; host notes are queued to light its keys.
    keyboardLink.exchange (midiMessages, numSamples);

    // Recalled programs and mapped controllers move their parameters in this block.
    programBank.process (midiMessages);
    midiLearn.process (midiMessages);

    hostWorkarounds.blockProcessed();

    engine.process (buffer, midiMessages, getTotalNumOutputChannels());
    // Stored relaxed because the meter needs only the latest peak; reset() sets it back to zero.
    meterLevels.peak().store (engine.getPeak(), std::memory_order_relaxed);
}

//==============================================================================
double OrganProcessor::getTailLengthSeconds() const { return OrganDesign::tailSeconds; }
bool OrganProcessor::acceptsMidi() const { return true; }
bool OrganProcessor::producesMidi() const { return false; }
bool OrganProcessor::isMidiEffect() const { return false; }

bool OrganProcessor::hasEditor() const { return true; }

EditorConnection OrganProcessor::editorConnection()
{
    return { *this, apvts, keyboardState, keyboardLink, meterLevels, midiLearn, programBank };
}

void OrganProcessor::forwardMovesToHost()
{
    hostMoves.forward();
}

bool OrganProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // A layout with no output bus counts as disabled and is refused, so only mono or stereo output
    // is accepted.
    const auto output = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                      : layouts.getMainOutputChannelSet();

    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

//==============================================================================
int OrganProcessor::getNumPrograms() { return (int) programBank.factoryPresets().size(); }

int OrganProcessor::getCurrentProgram()
{
    hostWorkarounds.programQueried();
    return programBank.getCurrentProgram();
}

void OrganProcessor::setCurrentProgram (int index)
{
    const MessageThreadHold hold { wrapperType };
    programBank.loadProgram (index);
}

const juce::String OrganProcessor::getProgramName (int index)
{
    // An out-of-range index gives an empty name, and so does every index when the bank has no
    // factory presets.
    if (index < 0 || index >= getNumPrograms())
        return {};

    return programBank.factoryPresets()[(size_t) index].name;
}

void OrganProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void OrganProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const MessageThreadHold hold { wrapperType };
    savedState.write (destData);
}

void OrganProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const MessageThreadHold hold { wrapperType };
    // An empty blob never reaches restore, and the workarounds hear only of a restore that
    // succeeded.
    if (sizeInBytes > 0 && savedState.restore (data, (size_t) sizeInBytes))
        hostWorkarounds.stateRestored();
}
