// The standalone program's settings file, looked at before the framework reads it: what is set
// aside and what is left for the framework.
#include "PresetFolder.h"
#include "plugin/standalone/SettingsFileCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

TEST (SettingsFileCheck, SetsAsideWhatCannotBeReadAndKeepsItAsItWas)
{
    PresetFolder folder; // a folder of the test's own
    const auto settings = folder.file ("Organ.settings");
    const auto aside = folder.file ("Organ.settings.unreadable");
    const auto isPipe = [] (const juce::File& file)
    { return std::filesystem::is_fifo (std::filesystem::u8path (file.getFullPathName().toStdString())); };

    // Left alone: nothing there, a settings file, a link to one, a link to nothing.
    folder.file ("real.settings").replaceWithText ("<PROPERTIES/>");
    std::vector<juce::File> leftAlone { settings, folder.file ("real.settings") };
    if (folder.addLink ("link to real", folder.file ("real.settings").getFullPathName())
        && folder.addLink ("dangling", folder.file ("nowhere").getFullPathName()))
        leftAlone.insert (leftAlone.end(), { folder.file ("link to real"), folder.file ("dangling") });
    for (const auto& file : leftAlone)
        EXPECT_FALSE (SettingsFileCheck::setAsideIfUnreadable (file)) << file.getFileName();
    EXPECT_EQ (folder.file ("real.settings").loadFileAsString(), "<PROPERTIES/>");

    // Set aside: a folder, a named pipe, a link to an endless device, one after the other under
    // the settings file's name; each is kept as it was, the later ones under numbered names.
    ASSERT_TRUE (settings.createDirectory());
    EXPECT_EQ (SettingsFileCheck::setAsideIfUnreadable (settings), std::optional<juce::File> (aside));
    EXPECT_TRUE (aside.isDirectory());
    EXPECT_FALSE (settings.exists());

    if (! folder.addPipe ("Organ.settings") || ! folder.addLink ("Organ.settings (device)", "/dev/zero"))
        GTEST_SKIP() << "this platform makes no named pipes or device links in a folder";
    const auto secondAside = SettingsFileCheck::setAsideIfUnreadable (settings);
    ASSERT_TRUE (secondAside);
    EXPECT_NE (*secondAside, aside);
    EXPECT_TRUE (isPipe (*secondAside));

    ASSERT_TRUE (folder.file ("Organ.settings (device)").moveFileTo (settings));
    const auto thirdAside = SettingsFileCheck::setAsideIfUnreadable (settings);
    ASSERT_TRUE (thirdAside);
    EXPECT_TRUE (thirdAside->isSymbolicLink());
    EXPECT_EQ (thirdAside->getLinkedTarget(), juce::File ("/dev/zero"));
    EXPECT_FALSE (settings.exists());
}

// Where the framework's standalone application keeps its settings, which the README names.
TEST (SettingsFileCheck, IsWhereTheFrameworkKeepsTheSettings)
{
   #if JUCE_WINDOWS
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("RUV AZOZU/RUV AZOZU.settings");
   #else
    const auto expected = juce::File ("~/.config/RUV AZOZU.settings");
   #endif
    EXPECT_EQ (SettingsFileCheck::location ("RUV AZOZU"), expected);
}
