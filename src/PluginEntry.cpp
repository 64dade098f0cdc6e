// What a host creates: the processor, and the editor it opens on it. Defined here, above both, so
// that the plug-in's floor never includes the editor's.
#include "plugin/PluginProcessor.h"
#include "ui/PluginEditor.h"

juce::AudioProcessorEditor* OrganProcessor::createEditor()
{
    return new OrganEditor (editorConnection());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrganProcessor();
}
