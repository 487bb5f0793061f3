// Writes a generated Whisper model file:
//   parlo_make_whisper_model SHAPE TYPE OUTPUT [SEED]
// SHAPE is tiny, base, large-v3-turbo, large-v3, small or micro; TYPE is f32, f16, q8_0 or q5_0.
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "tests/tools/WhisperModelWriter.hpp"

namespace {

// Prints the accepted arguments to standard error and returns 2, the status main gives for every
// argument error.
int usage() {
    std::cerr << "usage: parlo_make_whisper_model tiny|base|large-v3-turbo|large-v3|small|micro "
                 "f32|f16|q8_0|q5_0 OUTPUT [SEED]\n";
    return 2;
}

}  // namespace

// The type is parsed before the shape because each shape factory takes the GgmlType; a wrong
// argument count or unknown name returns usage's 2, a failed write prints its message and returns
// 1.
int main(int argc, char** argv) {
    using parlo::GgmlType;
    using parlo::test::GeneratedModelSpec;
    if (argc < 4 || argc > 5) {
        return usage();
    }
    const std::string_view typeName = argv[2];
    GgmlType type;
    if (typeName == "f32") {
        type = GgmlType::f32;
    } else if (typeName == "f16") {
        type = GgmlType::f16;
    } else if (typeName == "q8_0") {
        type = GgmlType::q8_0;
    } else if (typeName == "q5_0") {
        type = GgmlType::q5_0;
    } else {
        return usage();
    }
    const std::string_view shape = argv[1];
    GeneratedModelSpec spec;
    if (shape == "tiny") {
        spec = GeneratedModelSpec::tiny(type);
    } else if (shape == "base") {
        spec = GeneratedModelSpec::base(type);
    } else if (shape == "large-v3-turbo") {
        spec = GeneratedModelSpec::largeV3Turbo(type);
    } else if (shape == "large-v3") {
        spec = GeneratedModelSpec::largeV3(type);
    } else if (shape == "small") {
        spec = GeneratedModelSpec::small(type);
    } else if (shape == "micro") {
        spec = GeneratedModelSpec::micro(type);
    } else {
        return usage();
    }
    if (argc == 5) {
        // Base 10 with no end check: "42x" yields 42, and a seed with no leading digits yields 0.
        spec.seed = std::strtoull(argv[4], nullptr, 10);
    }
    try {
        // write throws std::runtime_error when the file cannot be written; any std::exception is
        // printed and becomes status 1.
        parlo::test::WhisperModelWriter::write(argv[3], spec);
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
