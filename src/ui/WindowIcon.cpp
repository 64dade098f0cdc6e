/*
 * Gives the top-level window the PNG icon compiled into the binary. It does so only in the
 * standalone program, and only when the icon header was present at build time; otherwise the
 * editor argument is ignored.
 */
#include "ui/WindowIcon.h"

// The desktop's 256 px icon, compiled in on Linux (cmake/LinuxDesktop.cmake).
#if __has_include(<RuvWindowIcon.h>)
  #include <RuvWindowIcon.h>
  #define RUV_HAS_WINDOW_ICON 1
#endif

namespace rir::ui
{
    void showProgramIconOnWindowOf (juce::Component& editor)
    {
      #if RUV_HAS_WINDOW_ICON
        if (! juce::JUCEApplicationBase::isStandaloneApp())
            return;
        if (auto* peer = editor.getTopLevelComponent()->getPeer())
            peer->setIcon (juce::ImageCache::getFromMemory (RuvWindowIcon::ruvazozu_png, RuvWindowIcon::ruvazozu_pngSize));
      #else
        juce::ignoreUnused (editor);
      #endif
    }
}
