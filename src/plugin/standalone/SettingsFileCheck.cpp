#include "plugin/standalone/SettingsFileCheck.h"

#include <juce_data_structures/juce_data_structures.h>

#include <filesystem>

namespace SettingsFileCheck
{

juce::File location (const juce::String& programName)
{
    // As the framework's standalone application sets them.
    juce::PropertiesFile::Options options;
    options.applicationName = programName;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
   #endif
    return options.getDefaultFile();
}

std::optional<juce::File> setAsideIfUnreadable (const juce::File& settings)
{
    const auto pathOf = [] (const juce::File& file) { return std::filesystem::u8path (file.getFullPathName().toStdString()); };

    // Links followed: a link to a regular settings file (kept elsewhere with the user's other
    // settings, say) is that file. Missing, or a link to nothing: the framework reads nothing.
    std::error_code error;
    const auto status = std::filesystem::status (pathOf (settings), error);
    if (! std::filesystem::exists (status))
        return std::nullopt;
    if (std::filesystem::is_regular_file (status) && settings.getSize() <= maxBytes)
        return std::nullopt;

    // The entry itself is moved (a link stays a link), so whatever it is or leads to is kept.
    const auto aside = settings.getParentDirectory().getNonexistentChildFile (settings.getFileName() + ".unreadable", {}, false);
    std::filesystem::rename (pathOf (settings), pathOf (aside), error);
    return error ? std::nullopt : std::optional<juce::File> (aside);
}

} // namespace SettingsFileCheck
