// ruv_icon_sizes: writes a square PNG image at another size, for the icon theme's fixed sizes
// (the desktop's 48, 128 and 256 px folders) from the one 256 px image the artwork has.
//   ruv_icon_sizes <source.png> <size> <output.png>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 4)
    {
        std::cerr << "usage: ruv_icon_sizes <source.png> <size> <output.png>" << std::endl;
        return 2;
    }
    const juce::File source (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const int size = juce::String (argv[2]).getIntValue();
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));

    const auto image = juce::ImageFileFormat::loadFrom (source);
    if (! image.isValid() || image.getWidth() != image.getHeight() || size < 16 || size > image.getWidth())
    {
        std::cerr << "ruv_icon_sizes: " << source.getFullPathName() << " is not a square PNG of at least "
                  << size << " px" << std::endl;
        return 1;
    }

    // Scaled down in halving steps, so that every source pixel counts: the resampler reads a few
    // neighbours of each output pixel, and one step from 256 to 48 px would skip most of them.
    auto scaled = image.convertedToFormat (juce::Image::ARGB);
    while (scaled.getWidth() / 2 >= size)
        scaled = scaled.rescaled (scaled.getWidth() / 2, scaled.getHeight() / 2, juce::Graphics::highResamplingQuality);
    if (scaled.getWidth() != size)
        scaled = scaled.rescaled (size, size, juce::Graphics::highResamplingQuality);

    output.deleteFile();
    juce::FileOutputStream stream (output);
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (scaled, stream))
    {
        std::cerr << "ruv_icon_sizes: cannot write " << output.getFullPathName() << std::endl;
        return 1;
    }
    return 0;
}
