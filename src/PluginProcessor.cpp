#include "PluginProcessor.h"

#include "Params.h"
#include "PluginEditor.h"
#include "Presets.h"
#include "SafeTreeReader.h"

#include <cmath>

namespace
{
    constexpr double tailSeconds = 8.0;
}

OrganProcessor::OrganProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", Params::createLayout()),
      engine (engineParameters())
{
}

// The live values the engine reads, resolved once here, never by name while processing.
EngineParameters OrganProcessor::engineParameters() const
{
    std::array<std::atomic<float>*, Params::count> live {};
    for (size_t i = 0; i < Params::count; ++i)
        live[i] = apvts.getRawParameterValue (Params::table[i].id);

    return EngineParameters::fromTable (live);
}

OrganProcessor::~OrganProcessor() = default;

const juce::String OrganProcessor::getName() const { return "RUV AZOZU"; }

//==============================================================================
void OrganProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
}

void OrganProcessor::releaseResources() {}

void OrganProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();

    // The on-screen keyboard's notes join the host's; host notes are queued to light its keys.
    keyboardLink.exchange (midiMessages, numSamples);

    // This block's end sends whatever a program change held back: nothing is left to undo.
    programValuesHeldBack.store (false, std::memory_order_relaxed);
    restoreAfterHeldBackValues.store (false, std::memory_order_relaxed);

    engine.process (buffer, midiMessages, getTotalNumOutputChannels());
    meterLevels.peak().store (engine.getPeak(), std::memory_order_relaxed);
}

//==============================================================================
double OrganProcessor::getTailLengthSeconds() const { return tailSeconds; }
bool OrganProcessor::acceptsMidi() const { return true; }
bool OrganProcessor::producesMidi() const { return false; }
bool OrganProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* OrganProcessor::createEditor() { return new OrganEditor (*this); }
bool OrganProcessor::hasEditor() const { return true; }

bool OrganProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                      : layouts.getMainOutputChannelSet();

    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

//==============================================================================
int OrganProcessor::getNumPrograms() { return (int) Presets::getFactoryPresets().size(); }
int OrganProcessor::getCurrentProgram()
{
    // Right after a restore the VST3 client asks for the program while it sets its controller to
    // the restored values. Told those values again now, from the host's thread, it holds them back
    // in place of the preset's, so the block that follows sends the restored values, not the
    // program's. Only the current values are sent: nothing changes.
    if (restoreAfterHeldBackValues.exchange (false))
        for (auto* parameter : getParameters())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());

    return currentProgram;
}

void OrganProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;

    currentProgram = index;

    for (const auto& [id, value] : Presets::getFactoryPresets()[(size_t) index].values)
        if (auto* parameter = apvts.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

    // Chosen here (the editor's box, or a host on the plug-in's message thread): the host is told,
    // and the VST3 client moves the host's program parameter to it and has the host re-read the
    // parameters. Chosen from another thread (a host's program list through the VST3 client,
    // before an editor has attached the plug-in to the host's loop on Linux), the host set the
    // program itself; the client sends the preset's values back after the next block instead, and
    // would call the host from its own thread if told.
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
    else
        programValuesHeldBack = true;
}

const juce::String OrganProcessor::getProgramName (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return {};

    return Presets::getFactoryPresets()[(size_t) index].name;
}

void OrganProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void OrganProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();

    if (state.isValid())
    {
        juce::MemoryOutputStream stream (destData, false);
        state.writeToStream (stream);
    }
}

void OrganProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto restored = SafeTreeReader::read (data, (size_t) sizeInBytes);

    if (! restored.isValid())
        return;

    apvts.replaceState (sanitisedForRestore (restored));

    if (programValuesHeldBack)
        restoreAfterHeldBackValues = true;
}

// The framework takes a restored tree as it stands: a non-finite "value" would pass into the
// parameter, and a parameter missing from the tree would be reset to its default. A project
// restore must do neither, so non-finite values are replaced by the parameter's current value
// and missing parameters are added with their current values.
juce::ValueTree OrganProcessor::sanitisedForRestore (juce::ValueTree restored) const
{
    static const juce::Identifier idProperty ("id"), valueProperty ("value"), paramType ("PARAM");

    for (auto child : restored)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (apvts.getParameter (child[idProperty].toString()));

        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        if (! std::isfinite ((double) child[valueProperty]))
            child.setProperty (valueProperty, (double) parameter->convertFrom0to1 (parameter->getValue()), nullptr);
    }

    for (auto* parameter : getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || restored.getChildWithProperty (idProperty, ranged->getParameterID()).isValid())
            continue;

        restored.appendChild (juce::ValueTree (paramType, { { idProperty, ranged->getParameterID() },
                                                            { valueProperty, (double) ranged->convertFrom0to1 (ranged->getValue()) } }),
                              nullptr);
    }

    return restored;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrganProcessor();
}
