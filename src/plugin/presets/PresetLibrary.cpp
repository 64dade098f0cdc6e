/*
 * Keeps a folder of preset files and a sorted list of what they hold in step. Every change goes
 * through write, which fills a hidden temporary file and renames it over the target; rescan then
 * reads the whole folder again, so the entries mirror the disk and are never edited in place.
 * Entries are sorted by name, and a program number claimed twice is settled in that order.
 * Pointers from find and findProgram last only until the next rescan, which the changing calls
 * make.
 */
#include "plugin/presets/PresetLibrary.h"

#include "plugin/UserFiles.h"

#include <algorithm>
#include <filesystem>

namespace
{
    // Hands the full path to std::filesystem as UTF-8, so names outside the local code page reach
    // the rename intact.
    std::filesystem::path pathOf (const juce::File& file)
    {
        return std::filesystem::u8path (file.getFullPathName().toStdString());
    }
}

// An override that is not an absolute path is ignored, as is a relative XDG_DATA_HOME, and the
// default below is used instead.
juce::File PresetLibrary::defaultFolder()
{
    // A folder of the user's choosing (a stick carried between machines, a test's own).
    if (const auto chosen = juce::SystemStats::getEnvironmentVariable ("RUV_AZOZU_PRESETS", {}); juce::File::isAbsolutePath (chosen))
        return juce::File (chosen);

   #if JUCE_WINDOWS
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #else
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath (xdg) ? juce::File (xdg) : juce::File ("~/.local/share");
   #endif
    return base.getChildFile ("DAV Iravo").getChildFile ("RUV AZOZU").getChildFile ("Presets");
}

PresetLibrary::PresetLibrary (juce::File presetFolder) : folder (std::move (presetFolder))
{
    rescan();
}

void PresetLibrary::rescan()
{
    // Cleared first, so a file that vanished or no longer reads as a preset drops out.
    entries.clear();

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + PresetFile::extension))
    {
        // Hidden files are not listed even when they carry the preset extension.
        if (file.getFileName().startsWithChar ('.'))
            continue;
        // At most maxFileBytes are read; a file the read yields nothing for is left out.
        const auto bytes = UserFiles::read (file, (size_t) PresetFile::maxFileBytes);
        if (! bytes.has_value())
            continue;
        if (auto preset = PresetFile::fromText (bytes->toString()))
        {
            // A preset without a name is listed under its file's name, e.g. Ballad.ruvpreset as
            // Ballad; the file itself is not rewritten.
            if (preset->name.isEmpty())
                preset->name = file.getFileNameWithoutExtension();
            entries.push_back ({ file, std::move (*preset) });
        }
    }

    // Natural order puts Pad 2 before Pad 10; presets of one name fall back to their file names,
    // so the order, and with it which preset keeps a contested number, is the same on every scan.
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
    {
        const int byName = a.preset.name.compareNatural (b.preset.name);
        return byName != 0 ? byName < 0 : a.file.getFileName() < b.file.getFileName();
    });

    // Slot n marks program n as kept; fromText lets only 5..128 through, so every number indexes
    // this 129-slot array. Walking in sorted order, the first claimant keeps a number and later
    // ones lose it in memory only, their files untouched.
    std::array<bool, PresetFile::lastProgram + 1> taken {};
    for (auto& entry : entries)
        if (auto& program = entry.preset.program)
        {
            if (taken[(size_t) *program])
                program.reset();
            else
                taken[(size_t) *program] = true;
        }
}

const PresetLibrary::Entry* PresetLibrary::find (const juce::File& file) const
{
    const auto it = std::find_if (entries.begin(), entries.end(), [&file] (const Entry& e) { return e.file == file; });
    return it != entries.end() ? &*it : nullptr;
}

const PresetLibrary::Entry* PresetLibrary::findProgram (int program) const
{
    const auto it = std::find_if (entries.begin(), entries.end(), [program] (const Entry& e) { return e.preset.program == program; });
    return it != entries.end() ? &*it : nullptr;
}

std::optional<int> PresetLibrary::lowestFreeProgram() const
{
    // Searches upward from 5; none when all 124 numbers are kept.
    for (int program = PresetFile::firstUserProgram; program <= PresetFile::lastProgram; ++program)
        if (findProgram (program) == nullptr)
            return program;
    return std::nullopt;
}

std::optional<juce::File> PresetLibrary::saveAsNew (const juce::String& name, const Values& values)
{
    PresetFile::Preset preset;
    preset.name = name.trim();
    // None when every number is kept; the preset is then saved without one.
    preset.program = lowestFreeProgram();
    for (size_t row = 0; row < Params::count; ++row)
        preset.values[row] = values[row];

    const auto file = unusedFileFor (preset.name);
    const bool written = write (file, preset);
    // Rescanned even when the write failed, so the list matches whatever the folder now holds.
    rescan();
    return written ? std::optional<juce::File> (file) : std::nullopt;
}

bool PresetLibrary::save (const juce::File& file, const Values& values)
{
    const auto* entry = find (file);
    if (entry == nullptr)
        return false;

    // A copy, since rescan clears entries and would leave entry dangling; name and program are
    // kept and only the values change.
    auto preset = entry->preset;
    for (size_t row = 0; row < Params::count; ++row)
        preset.values[row] = values[row];

    const bool written = write (file, preset);
    rescan();
    return written;
}

std::optional<juce::File> PresetLibrary::rename (const juce::File& file, const juce::String& newName)
{
    const auto* entry = find (file);
    if (entry == nullptr || newName.trim().isEmpty())
        return std::nullopt;

    auto preset = entry->preset;
    preset.name = newName.trim();
    // The old file is passed as except, so a new name equal to the old one, letter case aside,
    // reuses its own file instead of gaining a (2) suffix.
    const auto renamed = unusedFileFor (preset.name, file);

    // The new file first: if it cannot be written, the preset stays under its old name. Where
    // names ignore letter case (Windows), a new spelling of the same name is the same file.
    const bool written = write (renamed, preset);
    if (written && renamed != file)
        file.deleteFile();
    rescan();
    return written ? std::optional<juce::File> (renamed) : std::nullopt;
}

bool PresetLibrary::setProgram (const juce::File& file, std::optional<int> program)
{
    const auto* entry = find (file);
    if (entry == nullptr)
        return false;
    if (program.has_value())
    {
        const auto* holder = findProgram (*program);
        // A number out of range or kept by another preset is refused; setting a preset's own
        // number again passes, and none clears it.
        if (*program < PresetFile::firstUserProgram || *program > PresetFile::lastProgram || (holder != nullptr && holder != entry))
            return false;
    }

    auto preset = entry->preset;
    preset.program = program;
    const bool written = write (file, preset);
    rescan();
    return written;
}

bool PresetLibrary::remove (const juce::File& file)
{
    // Only a file listed as a preset is deleted, so a path outside the library is never touched.
    const bool removed = find (file) != nullptr && file.deleteFile();
    rescan();
    return removed;
}

juce::File PresetLibrary::unusedFileFor (const juce::String& name, const juce::File& except) const
{
    const auto base = PresetFile::safeFileName (name);
    // Folders count too and matching ignores case, so the chosen name cannot collide on a
    // case-insensitive file system.
    const auto existing = folder.findChildFiles (juce::File::findFilesAndDirectories, false);
    const auto isTaken = [&] (const juce::String& fileName)
    {
        return std::any_of (existing.begin(), existing.end(), [&] (const juce::File& other)
        {
            return other != except && other.getFileName().equalsIgnoreCase (fileName);
        });
    };

    auto fileName = base + PresetFile::extension;
    // E.g. with Ballad.ruvpreset and Ballad (2).ruvpreset present, the loop rejects (2) and
    // settles on Ballad (3).ruvpreset.
    for (int n = 2; isTaken (fileName); ++n)
        fileName = base + " (" + juce::String (n) + ")" + PresetFile::extension;
    return folder.getChildFile (fileName);
}

bool PresetLibrary::write (const juce::File& file, const PresetFile::Preset& preset) const
{
    // The folder may not exist before the first save; creating it also succeeds when it is already
    // there.
    if (! folder.createDirectory())
        return false;

    // Hidden and without the preset extension, so a half-written file is never listed.
    const auto temporary = folder.getChildFile ("." + file.getFileName() + ".writing");
    // A link another program left under that name is removed, never written through: the preset
    // would overwrite whatever file it leads to.
    if (temporary.isSymbolicLink() && ! temporary.deleteFile())
        return false;
    {
        // The stream's scope closes the file before it is renamed.
        juce::FileOutputStream stream (temporary);
        // The stream opens an existing file at its end, so a temporary left by an earlier failed
        // write is cut back to empty first.
        if (! stream.openedOk() || ! stream.setPosition (0) || ! stream.truncate().wasOk())
            return false;
        // UTF-8 with no byte-order mark, lines ending in a line feed.
        const bool written = stream.writeText (PresetFile::toText (preset), false, false, "\n");
        stream.flush();
        if (! written || stream.getStatus().failed())
        {
            temporary.deleteFile();
            return false;
        }
    }

    // One rename replaces the old file whole, on Linux and (MoveFileEx) on Windows alike.
    std::error_code error;
    // On failure the temporary is removed and the old file is left as it was.
    std::filesystem::rename (pathOf (temporary), pathOf (file), error);
    if (error)
        temporary.deleteFile();
    return ! error;
}
