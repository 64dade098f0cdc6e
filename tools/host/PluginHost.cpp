#include "PluginHost.h"

#if JUCE_PLUGINHOST_LV2
  #include <link.h>
#endif

namespace rir::host
{
namespace
{
#if JUCE_PLUGINHOST_LV2
    // The paths of the shared objects loaded in this process.
    juce::StringArray loadedObjects()
    {
        juce::StringArray paths;
        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
                         {
                             if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0)
                                 static_cast<juce::StringArray*> (data)->add (juce::String::fromUTF8 (info->dlpi_name));
                             return 0;
                         },
                         &paths);
        return paths;
    }

    juce::File canonical (const juce::File& file)
    {
        return file.isSymbolicLink() ? file.getLinkedTarget() : file;
    }

    // Checks that the LV2 binary now loaded for a bundle is the bundle's own, or a byte-identical
    // copy of it; returns what is wrong otherwise.
    juce::String checkLv2Binary (const juce::File& bundle)
    {
        const auto binaries = bundle.findChildFiles (juce::File::findFiles, false, "*.so");
        if (binaries.isEmpty())
            return "no binary in " + bundle.getFullPathName();

        for (const auto& path : loadedObjects())
        {
            const auto loaded = canonical (juce::File (path));
            for (const auto& binary : binaries)
            {
                if (loaded.getFileName() != binary.getFileName())
                    continue;
                if (loaded == canonical (binary) || loaded.hasIdenticalContentTo (binary))
                    return {};
                return "another build of this LV2 plug-in, " + loaded.getFullPathName()
                       + ", comes first on the LV2 path and was loaded in place of " + binary.getFullPathName();
            }
        }

        return "the binary of " + bundle.getFullPathName() + " was not loaded";
    }
#endif

    // What JUCE's VST3 host opens for a bundle: the folder on Linux, the module file inside it
    // (Contents/x86_64-win/NAME.vst3) on Windows.
    juce::String vst3PathFor (const juce::File& bundle)
    {
       #if JUCE_WINDOWS
        const auto module = bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
        if (module.existsAsFile())
            return module.getFullPathName();
       #endif
        return bundle.getFullPathName();
    }
}

juce::File bundleFor (const juce::File& bundleOrBinary)
{
    if (bundleOrBinary.isDirectory())
        return bundleOrBinary;

    for (auto folder = bundleOrBinary.getParentDirectory(); ! folder.isRoot(); folder = folder.getParentDirectory())
        if (folder.hasFileExtension ("vst3;lv2"))
            return folder;

    // NAME.vst3/Contents/<arch>/NAME.so, whatever the folder is called.
    return bundleOrBinary.getParentDirectory().getParentDirectory().getParentDirectory();
}

bool isLv2Bundle (const juce::File& bundle)
{
    return bundle.getChildFile ("manifest.ttl").existsAsFile();
}

PluginHost::PluginHost()
{
    formats.addFormat (vst3 = new juce::VST3PluginFormat());
   #if JUCE_PLUGINHOST_LV2
    formats.addFormat (lv2 = new juce::LV2PluginFormat());
   #endif
}

juce::OwnedArray<juce::PluginDescription> PluginHost::describe (const juce::File& bundle)
{
    juce::OwnedArray<juce::PluginDescription> types;

    if (! bundle.isDirectory())
        return types;

    if (! isLv2Bundle (bundle))
    {
        vst3->findAllTypesForFile (types, vst3PathFor (bundle));
        return types;
    }

   #if JUCE_PLUGINHOST_LV2

    // LV2 plug-ins are found by URI: add the bundle's folder to the path, then take the URIs
    // that the bundle's manifest names.
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    for (const auto& uri : lv2->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false))
        if (manifest.contains ("<" + uri + ">"))
            lv2->findAllTypesForFile (types, uri);
   #endif

    return types;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (const juce::File& bundle, double sampleRate,
                                                             int blockSize, juce::String& error)
{
    const auto types = describe (bundle);

    if (types.isEmpty())
    {
        error = "no VST3 or LV2 plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    auto instance = formats.createPluginInstance (*types.getFirst(), sampleRate, blockSize, error);

   #if JUCE_PLUGINHOST_LV2
    if (instance != nullptr && isLv2Bundle (bundle))
    {
        error = checkLv2Binary (bundle);
        if (error.isNotEmpty())
            return nullptr;
    }
   #endif

    return instance;
}

} // namespace rir::host
