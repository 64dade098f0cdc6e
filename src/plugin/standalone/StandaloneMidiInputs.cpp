// The standalone program plays from MIDI keyboards without a visit to its Options: every input
// present at start or plugged in later is opened, unless the user switched it off there (see
// MidiInputPolicy). Compiled into the standalone program only: the wrapper's holder, reached
// through StandalonePluginHolder::getInstance(), exists in no plug-in module.
#include "plugin/standalone/MidiInputPolicy.h"
#include "plugin/standalone/StandaloneCompanion.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <optional>

namespace
{
    class MidiInputsCompanion final : public StandaloneCompanion,
                                      private juce::Timer
    {
    public:
        explicit MidiInputsCompanion (juce::AudioProcessor& processorToServe)
            : processor (processorToServe)
        {
            // The holder makes the processor before its window exists; the first look comes
            // once the window is there.
            startTimer (200);
        }

        ~MidiInputsCompanion() override
        {
            stopTimer();

            // The user's last switches in Options, recorded before the holder (which owns the
            // processor and so outlives this) saves its settings on the way out.
            if (holder != nullptr && policy.has_value())
            {
                policy->look (states (lastIdentifiers));
                save();
            }
        }

    private:
        // About once a second: JUCE's device lists offer no change notification in 7.0.5, and a
        // keyboard plugged in is played within a second.
        static constexpr int lookIntervalMs = 1000;

        void timerCallback() override
        {
            if (holder == nullptr)
            {
                auto* instance = juce::StandalonePluginHolder::getInstance();
                if (instance == nullptr || instance->processor.get() != &processor)
                    return;

                holder = instance;
                policy.emplace (holder->settings != nullptr ? holder->settings->getValue (MidiInputPolicy::settingsKey)
                                                            : juce::String());
                startTimer (lookIntervalMs);
            }

            juce::StringArray identifiers;
            for (const auto& device : juce::MidiInput::getAvailableDevices())
                identifiers.add (device.identifier);

            auto& devices = holder->deviceManager;
            for (const auto& step : policy->look (states (identifiers)))
            {
                if (step.action == MidiInputPolicy::Action::reopen)
                    devices.setMidiInputDeviceEnabled (step.identifier, false);
                devices.setMidiInputDeviceEnabled (step.identifier, true);
            }

            policy->settle (states (identifiers));
            lastIdentifiers = identifiers;
            save();
        }

        std::vector<MidiInputPolicy::Input> states (const juce::StringArray& identifiers) const
        {
            std::vector<MidiInputPolicy::Input> result;
            for (const auto& identifier : identifiers)
                result.push_back ({ identifier, holder->deviceManager.isMidiInputDeviceEnabled (identifier) });
            return result;
        }

        // Written only when it changed: the settings file is saved a few seconds after a change.
        void save()
        {
            if (holder->settings == nullptr)
                return;

            const auto text = policy->settingsText();
            if (text != holder->settings->getValue (MidiInputPolicy::settingsKey))
                holder->settings->setValue (MidiInputPolicy::settingsKey, text);
        }

        juce::AudioProcessor& processor;
        juce::StandalonePluginHolder* holder = nullptr;
        std::optional<MidiInputPolicy> policy;
        juce::StringArray lastIdentifiers;

        JUCE_DECLARE_NON_COPYABLE (MidiInputsCompanion)
    };

    // Before main(): the processor the standalone wrapper creates asks for its companion.
    const bool installed = []
    {
        StandaloneCompanion::factory = [] (juce::AudioProcessor& processor) -> std::unique_ptr<StandaloneCompanion>
        {
            return std::make_unique<MidiInputsCompanion> (processor);
        };
        return true;
    }();
}
