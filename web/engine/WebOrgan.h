#pragma once

// What the web module exports: one organ per module instance and its output arrays, over the
// organ's C face (src/face/OrganFace.h), so a standalone WebAssembly module can export it
// without emscripten's JavaScript glue. The same file builds natively for the reference renders.
extern "C"
{
    // Makes (or remakes) the organ at a sample rate, every parameter at its default, on the widest
    // kernels the machine has (on wasm the baseline ones). Returns 0 when the rate is unusable.
    int ruv_create (double sampleRate);

    // The largest block ruv_process takes.
    int ruv_max_block();

    // One short MIDI message (up to 3 bytes) at a frame of the next block; later frames after
    // earlier ones. Returns 0 when the block's queue is full (the message is dropped).
    int ruv_midi (int frame, int status, int data1, int data2);

    // Renders frames (1..ruv_max_block) into the output channels, from the queued messages.
    void ruv_process (int frames);
    float* ruv_left();
    float* ruv_right();
    float ruv_peak(); // the last block's peak, linear

    // How many parameters (rows of the table) the organ has.
    int ruv_parameter_count();

    // A parameter by its row in the table, in its own range (clamped to it).
    void ruv_set (int row, float value);
    float ruv_get (int row);

    // Silences every voice and lets the pedals go; parameters stay.
    void ruv_reset();

    // Forces the baseline kernels (the only ones on wasm): native reference renders use it.
    void ruv_use_baseline_kernels();
    const char* ruv_kernel_name();

    // ruv_describe, the parameter table and factory presets as JSON, is the face's own.
}
