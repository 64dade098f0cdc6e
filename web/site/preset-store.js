// The user's preset files in the browser's storage for the site, apart from the settings (a
// damaged settings entry never costs a preset): each file's bytes as they are, one character a
// byte.
const storageKey = 'ruv-azozu-web-presets';

const toText = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode (...bytes.subarray (i, i + 0x8000));
    return text;
};
const toBytes = (text) => Uint8Array.from (text, (c) => c.charCodeAt (0) & 0xff);

export function loadPresetFiles () {
    let saved = null;
    try { saved = JSON.parse (localStorage.getItem (storageKey)); } catch { saved = null; }
    if (!Array.isArray (saved)) return [];
    return saved.filter ((f) => f && typeof f.file === 'string' && typeof f.text === 'string')
                .map ((f) => ({ file: f.file, bytes: toBytes (f.text) }));
}

// False when the storage refused (full, or private mode): the caller says so.
export function savePresetFiles (files) {
    try {
        localStorage.setItem (storageKey, JSON.stringify (files.map (({ file, bytes }) => ({ file, text: toText (bytes) }))));
        return true;
    } catch {
        return false;
    }
}
