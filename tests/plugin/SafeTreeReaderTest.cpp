/*
 * Exercises SafeTreeReader, which parses the framework's binary value-tree encoding from raw
 * bytes, together with the processor's setStateInformation, which uses it. Helpers build blocks
 * byte by byte, a chain of single-child trees of a chosen depth, or a tree whose type or first
 * property name is arbitrary bytes. The tests check that whatever the framework writes reads back
 * equivalent, that counts, sizes and nesting that cannot fit are refused, and that names must be
 * valid UTF-8. A refused block must leave every parameter untouched, so the next save still holds
 * the user's values.
 */
#include "plugin/state/SafeTreeReader.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    // Each value must lie in 0 to 255, since only one byte of it is kept.
    juce::MemoryBlock bytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;
        for (int v : values)
            block.append (&v, 1); // little-endian: the low byte
        return block;
    }

    // Writes depth trees that each have no properties and one child, closed by a leaf; depth 2
    // gives three trees in all.
    juce::MemoryBlock deeplyNested (int depth)
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < depth; ++i)
        {
            out.writeString ("T");
            out.writeCompressedInt (0); // no properties
            out.writeCompressedInt (1); // one child
        }
        out.writeString ("T");
        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
        return out.getMemoryBlock();
    }
}

TEST (SafeTreeReader, ReadsEveryValueKindTheFrameworkWrites)
{
    juce::ValueTree tree ("ROOT", { { "int", 42 }, { "int64", (juce::int64) 1 << 40 }, { "yes", true },
                                    { "no", false }, { "double", 0.25 }, { "text", "hello" } });
    tree.setProperty ("binary", juce::var (juce::MemoryBlock ("abc", 3)), nullptr);
    tree.setProperty ("array", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);
    tree.setProperty ("void", juce::var(), nullptr);
    tree.appendChild (juce::ValueTree ("CHILD", { { "id", "bar1" } }, { juce::ValueTree ("GRANDCHILD") }), nullptr);

    auto block = test::encode (tree);
    // Bytes after a complete tree do not stop the read, as the equivalence below shows.
    block.append ("trailing", 8);

    const auto read = SafeTreeReader::read (block.getData(), block.getSize());
    ASSERT_TRUE (read.isValid());
    EXPECT_TRUE (read.isEquivalentTo (tree));

    // Every proper prefix is incomplete.
    for (size_t length = 0; length < test::encode (tree).getSize(); ++length)
        EXPECT_FALSE (SafeTreeReader::isWellFormed (block.getData(), length)) << length;
}

TEST (SafeTreeReader, RejectsCraftedCountsAndNestingWithoutTryingThem)
{
    struct Case { const char* what; juce::MemoryBlock block; };
    const Case cases[] = {
        // "T\0", then the counts: a compressed int is a size byte and up to four bytes.
        { "huge property count", bytes ({ 'T', 0, 4, 0xff, 0xff, 0xff, 0x7f }) },
        { "huge child count",    bytes ({ 'T', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f }) },
        { "negative child count", bytes ({ 'T', 0, 0, 0x81, 5 }) },
        { "oversized count field", bytes ({ 'T', 0, 5, 1, 1, 1, 1, 1 }) },
        { "huge value size",     bytes ({ 'T', 0, 1, 1, 'v', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8 }) },
        { "huge array",          bytes ({ 'T', 0, 1, 1, 'v', 0, 1, 6, 7, 4, 0xff, 0xff, 0xff, 0x7f }) },
        { "empty property name", bytes ({ 'T', 0, 1, 1, 0, 0, 0 }) },
        { "unterminated type",   bytes ({ 'T', 'T', 'T' }) },
        { "nesting 100000 deep", deeplyNested (100000) },
    };

    for (const auto& c : cases)
    {
        // Each block must be refused by the reader, and the processor must leave the parameters as
        // they were.
        EXPECT_FALSE (SafeTreeReader::read (c.block.getData(), c.block.getSize()).isValid()) << c.what;

        OrganProcessor processor;
        const auto before = test::parameterValues (processor.apvts);
        processor.setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (test::parameterValues (processor.apvts), before) << c.what;
    }

    // A chain 20 deep still reads, so nesting is limited somewhere between 20 and 100000.
    EXPECT_TRUE (SafeTreeReader::read (deeplyNested (20).getData(), deeplyNested (20).getSize()).isValid());
}

namespace
{
    // A tree in the framework's encoding whose root type or first property name is given as raw bytes.
    juce::MemoryBlock treeNamed (const juce::MemoryBlock& typeName, const juce::MemoryBlock& propertyName)
    {
        // Writes the type bytes and a terminator, one property with the given name, a terminator
        // and a true value, then zero children.
        juce::MemoryOutputStream out;
        out.write (typeName.getData(), typeName.getSize());
        out.writeByte (0);
        out.writeCompressedInt (1);
        out.write (propertyName.getData(), propertyName.getSize());
        out.writeByte (0);
        juce::var (true).writeToStream (out);
        out.writeCompressedInt (0);
        return out.getMemoryBlock();
    }
}

TEST (SafeTreeReader, RefusesNamesThatAreNotValidUtf8AndKeepsEveryValidOneExactly)
{
    struct Case { const char* what; juce::MemoryBlock name; bool valid; };
    const Case cases[] = {
        { "ASCII",                        bytes ({ 'd', 'r', 'i', 'v', 'e' }),  true },
        { "two-byte character",           bytes ({ 'c', 'a', 'f', 0xc3, 0xa9 }), true },
        { "three-byte character",         bytes ({ 0xe2, 0x82, 0xac }),         true },
        { "four-byte character",          bytes ({ 0xf0, 0x9f, 0x8e, 0xb9 }),   true },
        { "highest code point",           bytes ({ 0xf4, 0x8f, 0xbf, 0xbf }),   true },
        { "truncated four-byte sequence", bytes ({ 0xf0, 0x88 }),               false },
        { "truncated before more text",   bytes ({ 0xe2, 0x82, 'x' }),          false },
        { "stray continuation byte",      bytes ({ 'a', 0x80 }),                false },
        { "overlong two-byte",            bytes ({ 0xc1, 0xbf }),               false },
        { "overlong three-byte",          bytes ({ 0xe0, 0x80, 0xaf }),         false },
        { "overlong four-byte",           bytes ({ 0xf0, 0x8f, 0xbf, 0xbf }),   false },
        { "surrogate",                    bytes ({ 0xed, 0xa0, 0x80 }),         false },
        { "above U+10FFFF",               bytes ({ 0xf4, 0x90, 0x80, 0x80 }),   false },
        { "five-byte lead",               bytes ({ 0xf8, 0x88, 0x80, 0x80, 0x80 }), false },
        { "byte FF",                      bytes ({ 0xff }),                     false },
    };

    const auto plain = bytes ({ 'n', 'a', 'm', 'e' });

    for (const auto& c : cases)
    {
        // Each name is tried both as the root type and as the property name, and both must give
        // the same verdict.
        for (const bool asType : { true, false })
        {
            SCOPED_TRACE (juce::String (c.what) + (asType ? " as type name" : " as property name"));
            const auto block = asType ? treeNamed (c.name, plain) : treeNamed (plain, c.name);
            const auto read = SafeTreeReader::read (block.getData(), block.getSize());

            EXPECT_EQ (read.isValid(), c.valid);

            // What is accepted must be written back byte for byte, so that it reads again.
            if (read.isValid())
            {
                // The accepted tree must encode to the same bytes it was read from.
                EXPECT_EQ (test::encode (read), block);
            }
        }
    }
}

TEST (SafeTreeReader, AStateWithAMalformedNameIsRefusedAndTheUserValuesSurviveTheNextSave)
{
    // A parameter tree with a property named by the bytes F0 88 and drive = 0.9.
    juce::MemoryOutputStream out;
    out.writeString ("PARAMETERS");
    out.writeCompressedInt (1);
    // Writing three bytes includes the literal's terminating zero as the name's terminator.
    out.write ("\xf0\x88", 3); // the name and its terminator
    juce::var (true).writeToStream (out);
    out.writeCompressedInt (1);
    const auto child = test::encode (juce::ValueTree ("PARAM", { { "id", "drive" }, { "value", 0.9 } }));
    out.write (child.getData(), child.getSize());
    const auto crafted = out.getMemoryBlock();

    OrganProcessor first;
    test::setParameter (first.apvts, "drive", 0.6f);
    const auto before = test::parameterValues (first.apvts);

    first.setStateInformation (crafted.getData(), (int) crafted.getSize());
    // One malformed name refuses the whole block, so drive keeps 0.6 rather than taking the 0.9 in
    // the block.
    EXPECT_EQ (test::parameterValues (first.apvts), before) << "the whole block is ignored";

    const auto saved = test::saveState (first);
    OrganProcessor second;
    second.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (test::parameterValues (second.apvts), test::parameterValues (first.apvts));
    // The value set before the refused restore reaches a second instance through a normal save.
    EXPECT_FLOAT_EQ (test::parameterValues (second.apvts)["drive"], 0.6f);
}
