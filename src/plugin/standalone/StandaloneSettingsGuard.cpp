// Before main(), and so before the framework's standalone application reads its settings file:
// an entry there that is no settings file is set aside (see SettingsFileCheck). Compiled into the
// standalone program only.
#include "plugin/standalone/SettingsFileCheck.h"

#include <cstdio>

namespace
{
    const bool settingsChecked = []
    {
        const auto settings = SettingsFileCheck::location (JucePlugin_Name);
        if (const auto aside = SettingsFileCheck::setAsideIfUnreadable (settings))
            std::fprintf (stderr, "%s is not a settings file that can be read; kept as %s, and fresh settings are used.\n",
                          settings.getFullPathName().toRawUTF8(), aside->getFullPathName().toRawUTF8());
        return true;
    }();
}
