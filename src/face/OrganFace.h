#pragma once

// The organ's plain-C face, for hosts that are no JUCE plug-in wrapper: the web module (which
// exports it from WebAssembly, where emscripten's JavaScript glue cannot run inside an
// AudioWorklet) and the LV2 edition with control ports. Any number of organs; each is used by one
// thread at a time, and nothing here allocates, locks or blocks once an organ is made.
#ifdef __cplusplus
extern "C"
{
#endif

typedef struct RuvOrgan RuvOrgan;

// An organ at a sample rate, every parameter at its default, on the widest kernels the machine
// has (on wasm the baseline ones). Null when the rate is unusable (8 kHz to 384 kHz).
RuvOrgan* ruv_organ_create (double sampleRate);
void ruv_organ_destroy (RuvOrgan* organ);

// One short MIDI message (status and up to two data bytes) at a frame of the next block; later
// frames after earlier ones. Returns 0 when the block's queue is full or the message is not a
// short one (system exclusive, a data byte as status): the message is dropped.
int ruv_organ_midi (RuvOrgan* organ, int frame, int status, int data1, int data2);

// Renders frames (any number) into the two output channels from the queued messages, and
// empties the queue. A parameter set before the call applies from it on, smoothed as the
// plug-in smooths a host's automation.
void ruv_organ_process (RuvOrgan* organ, float* left, float* right, int frames);
float ruv_organ_peak (const RuvOrgan* organ); // the last block's peak, linear

// A parameter by its row in the table, in its own range: clamped to it, a NaN ignored. A host
// edition passes what the plug-in would hold (Params::asHostsHoldIt); the web page, which has
// always played the table's values, passes them as they are.
void ruv_organ_set (RuvOrgan* organ, int row, float value);
float ruv_organ_get (const RuvOrgan* organ, int row);

// Silences every voice and lets the pedals go; parameters stay.
void ruv_organ_reset (RuvOrgan* organ);

// The organ as ruv_organ_create made it, parameters aside: silent, pedals up, and the stages
// prepared afresh (the overdrive starts from empty memory, as a plug-in host's newly prepared
// instance does, rather than at rest as after ruv_organ_reset). For a host's re-activation.
void ruv_organ_restart (RuvOrgan* organ);

// Forces the baseline kernels (the only ones on wasm): native reference renders use it.
void ruv_organ_use_baseline_kernels (RuvOrgan* organ);
const char* ruv_organ_kernel_name (const RuvOrgan* organ);

// The parameter table and factory presets as JSON text (a string the face owns); every number
// is a float's bit pattern, so the text carries the exact values.
const char* ruv_describe (void);

#ifdef __cplusplus
}
#endif
