// Preset files in and out of the page: export as the plug-in's ".ruvpreset" files (downloads),
// import from the picker or a drop, each file taken or refused with a notice that names it.
import { notice, status } from './notice.js';

function download (name, bytes) {
    const link = document.createElement ('a');
    link.href = URL.createObjectURL (new Blob ([bytes], { type: 'application/json' }));
    link.download = name;
    document.body.append (link);
    link.click();
    link.remove();
    setTimeout (() => URL.revokeObjectURL (link.href), 10000);
}

export function exportPresets (library, files) {
    for (const file of files) download (file, library.exportBytes (file));
    status (files.length === 1 ? `Exported ${files[0]}` : `Exported ${files.length} presets`);
}

// Resolves to the files taken into the library (the caller shows and keeps them).
export async function importFiles (library, fileList) {
    const taken = [];
    for (const file of fileList) {
        // No more is read of a file than a preset can be, whatever its size. A dropped folder or
        // a file gone since it was chosen cannot be read: it is refused, and the rest still come in.
        let bytes;
        try {
            bytes = new Uint8Array (await file.slice (0, library.codec.maxBytes + 1).arrayBuffer());
        } catch {
            notice (`“${file.name}” was not imported: it could not be read.`);
            continue;
        }
        const result = library.import (file.name, bytes);
        if (result.refused) notice (`“${file.name}” was not imported: ${result.refused}.`);
        else taken.push (result.file);
    }
    if (taken.length > 0) status (`Imported ${taken.length} preset${taken.length === 1 ? '' : 's'}`);
    return taken;
}
