// Writes the site's version and file list into its service worker (sw.js), last in the build:
// the version is a hash of every other file's name and bytes, so any change to the site makes a
// new worker with a cache of its own.
// usage: node precache.mjs <site folder>
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [siteDir] = process.argv.slice (2);
if (!siteDir) {
    console.error ('usage: node precache.mjs <site folder>');
    process.exit (2);
}
const worker = join (siteDir, 'sw.js');
const files = readdirSync (siteDir).filter ((name) => name !== 'sw.js').sort();
const hash = createHash ('sha256');
for (const name of files) hash.update (name).update ('\0').update (readFileSync (join (siteDir, name)));
const version = hash.digest ('hex').slice (0, 16);

const source = readFileSync (worker, 'utf8');
if (!source.includes ("'@VERSION@'") || !source.includes ("'@FILES@'")) throw new Error ('sw.js has no @VERSION@ or @FILES@ to fill');
writeFileSync (worker, source.replace ("'@VERSION@'", JSON.stringify (version))
                             .replace ("'@FILES@'", files.map ((name) => JSON.stringify (name)).join (', ')));
console.log (`service worker: version ${version}, ${files.length + 1} entries`);
