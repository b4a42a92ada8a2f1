// ACTION words of the ceremonies' scripts on any bytes: each line is a word
// given to the five ceremonies, with and without a ring (a ring that is not
// loaded has no crowd or president to move).
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/corrida/GBullRing.h"
#include "game/corrida/GCeremony.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    GBullRing ring;
    GPaseillo paseillo(nullptr);
    GVueltaRuedo vuelta(nullptr);
    GEntregaPremios premios(nullptr);
    GSalidaMulillas mulillas(nullptr);
    GSalidaHombros hombros(nullptr);
    GCeremony* all[] = {&paseillo, &vuelta, &premios, &mulillas, &hombros};
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    for (int round = 0; round < 2; ++round) {
        start = 0;
        while (start <= text.size()) {
            const std::size_t end = text.find('\n', start);
            const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            for (GCeremony* ceremony : all) {
                ceremony->OnAction(word.c_str());
            }
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        for (GCeremony* ceremony : all) {
            ceremony->SetBullRing(&ring);
        }
    }
    return 0;
}
