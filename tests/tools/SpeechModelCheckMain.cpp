// The child of SpeechModelCheck for tests that run without the parlo executable: answers
// `--check-speech-model FOLDER` as parlo does.
#include <string_view>

#include "core/stt/SpeechModelCheck.hpp"

int main(int argc, char** argv) {
    if (argc != 3 || std::string_view(argv[1]) != parlo::SpeechModelCheck::argument) {
        return 2;
    }
    return parlo::SpeechModelCheck::runChild(argv[2]);
}
