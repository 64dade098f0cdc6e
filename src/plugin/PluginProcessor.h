#pragma once

#include "engine/OrganEngine.h"
#include "plugin/EditorConnection.h"
#include "plugin/KeyboardLink.h"
#include "plugin/MessageThreadHold.h"
#include "plugin/MeterLevels.h"
#include "plugin/learn/HostMoves.h"
#include "plugin/learn/MidiLearn.h"
#include "plugin/presets/ProgramBank.h"
#include "plugin/standalone/StandaloneCompanion.h"
#include "plugin/state/MidiLearnPart.h"
#include "plugin/state/ProgramChangePart.h"
#include "plugin/state/SavedState.h"
#include "plugin/vst3/HostWorkarounds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class OrganProcessor : public juce::AudioProcessor
{
public:
    OrganProcessor();
    ~OrganProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void reset() override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;

    // What the editor reads and asks for.
    EditorConnection editorConnection();
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // What the message thread's timer does with the moves made on the audio thread (a recalled
    // program, a learnt controller), done now: for an offline render or a test between blocks.
    void forwardMovesToHost();

private:
    // First, so that it is held while every other part is built and destroyed (see the class).
    std::optional<MessageThreadHold> lifetimeHold { std::in_place, wrapperType };

public:
    // The editor attaches its controls to the parameters, plays and shows the keyboard's state and
    // reads the meter's levels.
    juce::AudioProcessorValueTreeState apvts;
    juce::MidiKeyboardState keyboardState;
    MeterLevels meterLevels;

private:
    // The link carries the keyboard's keys to the audio thread and the host's notes back, without
    // a shared lock.
    KeyboardLink keyboardLink { keyboardState };

    // Parameters moved on the audio thread, told to the host from the message thread.
    HostMoves hostMoves { apvts };

    // Hardware controllers learnt onto the parameters; saved with the state.
    MidiLearn midiLearn { hostMoves };

    // The factory presets (the host's programs), the user's own, the one shown, and Program
    // Change recalling them when switched on.
    ProgramBank programBank { apvts, hostMoves, HostWorkarounds::programChangeArrivesAsController127 (wrapperType) };

    OrganEngine engine;
    HostWorkarounds hostWorkarounds { apvts };

    // The project as a host stores it: the parameters and the optional parts.
    MidiLearnPart midiLearnPart { midiLearn };
    ProgramChangePart programChangePart { programBank.programChanges() };
    SavedState savedState { apvts, { &midiLearnPart, &programChangePart } };

    // Last, so that it goes first: what the standalone program adds (its MIDI inputs).
    std::unique_ptr<StandaloneCompanion> standaloneCompanion;

    Params::LiveValues liveValues() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrganProcessor)
};
