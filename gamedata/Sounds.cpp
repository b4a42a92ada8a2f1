// The game's sounds, synthesised: 22 050 Hz, 16-bit mono, short and each
// its own. Noise comes from the one random generator, seeded for the family
// before the first file, so every run writes the same samples.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gamedata/Families.h"
#include "gamedata/SoundTable.h"
#include "gamedata/WaveWriter.h"
#include "platform/rand15.h"

namespace gamedata {

namespace {

// Used both to turn seconds into samples and as the rate given to the wave writer; the two must
// agree or pitch and length shift.
constexpr int kRate = 22050;
constexpr float kPi = 3.14159265358979f;

using Buffer = std::vector<float>;

// The buffer made here fixes the sound's length: the generators below add into it and drop
// whatever would run past its end.
Buffer Silence(float seconds)
{
    return Buffer(static_cast<std::size_t>(seconds * kRate), 0.0f);
}

// White noise in -1..1 from the program's generator.
float Noise()
{
    // A draw of 0 gives -1 and 32767 gives 1.
    return static_cast<float>(plat::Rand15()) / 16383.5f - 1.0f;
}

// Random in 0..1.
float Unit()
{
    return static_cast<float>(plat::Rand15()) / 32767.0f;
}

// Twelve steps double the frequency: 392 with 12 steps is 784.
float Semitones(float base, int steps)
{
    return base * std::pow(2.0f, static_cast<float>(steps) / 12.0f);
}

// A two-pole resonator: a band of noise or a vowel's formant.
class Resonator {
public:
    Resonator(float centre, float bandwidth)
    {
        // The pole radius stays below 1 for a positive bandwidth, so the ringing dies away; a
        // narrower band brings it nearer 1 and rings longer (90 Hz gives about 0.987).
        const float r = std::exp(-kPi * bandwidth / kRate);
        a1_ = 2.0f * r * std::cos(2.0f * kPi * centre / kRate);
        a2_ = -r * r;
        // A long ring gets a small input gain, about 0.013 at 90 Hz, which is why callers multiply
        // the output up again.
        gain_ = 1.0f - r;
    }
    float operator()(float x)
    {
        const float y = gain_ * x + a1_ * y1_ + a2_ * y2_;
        // The older output must be saved before the newer one is overwritten.
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    float a1_, a2_, gain_;
    float y1_ = 0, y2_ = 0;
};

// An attack-sustain-release envelope over n samples.
float Envelope(std::size_t i, std::size_t n, float attack, float release)
{
    const float t = static_cast<float>(i) / kRate;
    // Callers keep i below n, so this unsigned difference is at least 1 and cannot wrap.
    const float left = static_cast<float>(n - i) / kRate;
    float e = 1.0f;
    if (attack > 0 && t < attack) {
        e = t / attack;
    }
    if (release > 0 && left < release) {
        // In a note too short for both ramps the lower one wins, so the end still fades.
        e = std::min(e, left / release);
    }
    return e;
}

// The shapes take a phase in cycles, not radians, and stay within -1 to 1.
enum class Wave { Sine, Square, Saw, Brass };

float Oscillator(Wave wave, float phase)
{
    // Callers let the phase grow without bound; only its fraction counts, so 3.25 reads as 0.25.
    const float p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine:
        return std::sin(2.0f * kPi * p);
    case Wave::Square:
        return p < 0.5f ? 0.6f : -0.6f;
    case Wave::Saw:
        return 2.0f * p - 1.0f;
    case Wave::Brass:
        return 0.6f * (2.0f * p - 1.0f) + 0.4f * std::sin(2.0f * kPi * p);
    }
    return 0;
}

// Adds a note at `start` seconds.
void Note(Buffer& b, float start, float seconds, float frequency, float amplitude, Wave wave, float attack = 0.01f,
          float release = 0.05f, float vibrato = 0.0f)
{
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto n = static_cast<std::size_t>(seconds * kRate);
    float phase = 0;
    for (std::size_t i = 0; i < n && first + i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Vibrato is a fraction of the pitch: 0.01 swings it one per cent either way, 5.5 times a
        // second.
        const float f = frequency * (1.0f + vibrato * std::sin(2.0f * kPi * 5.5f * t));
        // Summing the phase sample by sample keeps the wave continuous while the frequency moves;
        // computing it from f times t would make it jump.
        phase += f / kRate;
        // Notes are added, not stored, so chords and overlapping notes mix in one buffer.
        b[first + i] += amplitude * Envelope(i, n, attack, release) * Oscillator(wave, phase);
    }
}

// A voice: a buzzing source whose pitch glides from f0 to f1, shaped by two
// formants that glide from vowel a to vowel b.
void Voice(Buffer& b, float start, float seconds, float f0, float f1, float amplitude, std::array<float, 2> vowelA,
           std::array<float, 2> vowelB)
{
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto n = static_cast<std::size_t>(seconds * kRate);
    float phase = 0;
    Resonator r1(vowelA[0], 90), r2(vowelA[1], 120);
    for (std::size_t i = 0; i < n && first + i < b.size(); ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        if (i % 256 == 0) {  // the formants move in small steps
            // A resonator works out its coefficients only when constructed, so gliding means
            // building new ones, here about every 12 ms instead of at each sample.
            r1 = Resonator(vowelA[0] + (vowelB[0] - vowelA[0]) * u, 90);
            r2 = Resonator(vowelA[1] + (vowelB[1] - vowelA[1]) * u, 120);
        }
        // u times seconds is the time since the voice began, so the two per cent wobble runs at 6
        // Hz whatever the voice's length.
        const float f = (f0 + (f1 - f0) * u) * (1.0f + 0.02f * std::sin(2.0f * kPi * 6.0f * u * seconds));
        phase += f / kRate;
        // A saw is rich in harmonics for the formants to pick out; the little noise adds breath.
        const float source = Oscillator(Wave::Saw, phase) + 0.05f * Noise();
        b[first + i] += amplitude * Envelope(i, n, 0.04f, 0.12f) * (r1(source) * 6.0f + r2(source) * 4.0f);
    }
}

// Each vowel is its two formant centres in Hz, lower first.
constexpr std::array<float, 2> kO = {500, 900};
constexpr std::array<float, 2> kE = {450, 1900};
constexpr std::array<float, 2> kA = {750, 1200};
constexpr std::array<float, 2> kU = {350, 800};

// Crowd noise: band-limited noise whose loudness follows `level` (0..1 over
// the sound's length).
template <class Level>
void Crowd(Buffer& b, float centre, float bandwidth, float amplitude, Level level)
{
    // One resonator runs through the whole buffer, so the noise has no seams; a second Crowd call
    // lays another band over the first.
    Resonator band(centre, bandwidth);
    const std::size_t n = b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        b[i] += amplitude * level(u) * band(Noise()) * 8.0f;
    }
}

// Hand claps: short bursts of bright noise, `rate(u)` claps per second.
template <class Rate>
void Claps(Buffer& b, float amplitude, Rate rate)
{
    const std::size_t n = b.size();
    std::size_t i = 0;
    while (i < n) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        // The floor matters where a rate falls to zero, as in the dying applause: without it the
        // gap computed below would grow without limit.
        const float perSecond = std::max(1.0f, rate(u));
        const auto length = static_cast<std::size_t>(0.012f * kRate);
        // Each clap gets its own loudness, from half to the full amplitude.
        const float loud = amplitude * (0.5f + 0.5f * Unit());
        for (std::size_t k = 0; k < length && i + k < n; ++k) {
            b[i + k] += loud * Noise() * (1.0f - static_cast<float>(k) / static_cast<float>(length));
        }
        // The gap varies from half to one and a half times the mean: at 60 claps a second, about
        // 183 to 551 samples. A clap lasts 264, so neighbours may overlap. The step must come to
        // at least one sample or the loop would not end.
        i += static_cast<std::size_t>(kRate / perSecond * (0.5f + Unit()));
    }
}

// A march in 2/4: melody on the given scale degrees, bass on the beats.
void March(Buffer& b, float tonic, int variant, float beat)
{
    static constexpr int kMajor[] = {0, 2, 4, 5, 7, 9, 11, 12};
    // Only whole beats are filled: four seconds at 0.5 a beat give 8 beats, hence 16 melody notes
    // of half a beat.
    const int beats = static_cast<int>(static_cast<float>(b.size()) / kRate / beat);
    int degree = 0;
    for (int i = 0; i < beats * 2; ++i) {
        const float t = static_cast<float>(i) * beat * 0.5f;
        // The melody wanders up to two degrees either way; every fourth beat the variant adds a
        // further push upward of 0 to 2.
        const int step = (plat::Rand15() % 5) - 2 + (i % 8 == 0 ? variant % 3 : 0);
        // The clamp keeps the walk inside the eight entries of kMajor.
        degree = std::clamp(degree + step, 0, 7);
        Note(b, t, beat * 0.45f, Semitones(tonic * 2, kMajor[degree]), 0.22f, Wave::Brass, 0.01f, 0.04f, 0.01f);
        if (i % 2 == 0) {
            // The bass sits an octave under the tonic and alternates between the root on a bar's
            // first beat and the fifth, seven semitones up, on its second.
            Note(b, t, beat * 0.4f, Semitones(tonic / 2, i % 4 == 0 ? 0 : 7), 0.25f, Wave::Sine, 0.005f, 0.05f);
        }
    }
}

// The start of the file name picks the recipe, and the variant shifts pitch, speed or length
// within it so that files of one family differ.
Buffer Synthesise(const std::string& file, int variant)
{
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; it is case-sensitive.
    const auto starts = [&](const char* stem) { return file.rfind(stem, 0) == 0; };
    const float v = static_cast<float>(variant);
    Buffer b;
    if (starts("SN_INTERFACE")) {
        // The variant is the file's number less one, so case 2 serves "SN_INTERFACE_03.WAV".
        switch (variant) {
        case 2: {  // the menu music: loops, so it starts and ends on a full bar
            b = Silence(4.0f);
            static constexpr int kTune[] = {0, 4, 7, 12, 7, 4, 5, 9, 12, 9, 7, 4, 2, 7, 11, 7};
            for (int i = 0; i < 16; ++i) {
                Note(b, 0.25f * static_cast<float>(i), 0.24f, Semitones(392, kTune[i]), 0.2f, Wave::Square, 0.005f,
                     0.05f);
                if (i % 4 == 0) {
                    // The remainder folds the octave down to the root: the four bass notes are 0,
                    // 7, 0 and 2 semitones up. The last ends at 3.9 seconds, clear of the loop
                    // point.
                    Note(b, 0.25f * static_cast<float>(i), 0.9f, Semitones(98, kTune[i] % 12), 0.25f, Wave::Sine);
                }
            }
            break;
        }
        case 4: {  // game over: a falling line
            b = Silence(3.0f);
            static constexpr int kFall[] = {12, 11, 9, 7, 5, 4, 2, 0};
            for (int i = 0; i < 8; ++i) {
                // Notes start 0.35 apart but last 0.4, so each runs slightly into the next; the
                // last ends at 2.85 seconds, inside the buffer.
                Note(b, 0.35f * static_cast<float>(i), 0.4f, Semitones(330, kFall[i]), 0.25f, Wave::Brass, 0.01f,
                     0.1f, 0.01f);
            }
            break;
        }
        case 3:  // a screen change: a short upward sweep
            b = Silence(0.3f);
            for (int i = 0; i < 3; ++i) {
                // Three notes a major third apart, about 660, 832 and 1048 Hz, overlap into one
                // rise.
                Note(b, 0.08f * static_cast<float>(i), 0.12f, Semitones(660, 4 * i), 0.3f, Wave::Sine, 0.002f,
                     0.06f);
            }
            break;
        default:  // widget clicks
            b = Silence(0.1f);
            Note(b, 0, 0.08f, 1200.0f + 500.0f * v, 0.5f, Wave::Sine, 0.001f, 0.07f);
            break;
        }
    } else if (starts("SN_WHISPER")) {
        b = Silence(1.6f + 0.1f * v);
        Crowd(b, 300.0f + 40.0f * v, 400, 0.25f,
              [&](float u) { return 0.7f + 0.3f * std::sin(2.0f * kPi * (u * (1.5f + 0.2f * v))); });
    } else if (starts("SN_APPLAUSEDOWN")) {
        b = Silence(1.8f + 0.1f * v);
        Claps(b, 0.45f, [&](float u) { return (60.0f + 10.0f * v) * (1.0f - u); });
    } else if (starts("SN_APPLAUSEUP")) {
        b = Silence(1.8f + 0.1f * v);
        Claps(b, 0.45f, [&](float u) { return (20.0f + 8.0f * v) + 70.0f * u; });
    } else if (starts("SN_SHOUT")) {
        b = Silence(1.4f);
        Crowd(b, 500, 600, 0.2f, [](float) { return 0.5f; });
        for (int k = 0; k < 4; ++k) {
            // Four voices enter a tenth of a second apart at different pitches and converge on
            // one, so they sound like a group.
            Voice(b, 0.1f * static_cast<float>(k), 1.0f, 180.0f + 25.0f * static_cast<float>(k) + 15.0f * v,
                  250.0f + 20.0f * v, 0.12f, kA, kE);
        }
    } else if (starts("SN_HISSING")) {
        b = Silence(1.5f + 0.1f * v);
        // Half a sine makes the hiss swell from silence and sink back to it.
        Crowd(b, 5000.0f + 300.0f * v, 2500, 0.35f, [&](float u) { return std::sin(kPi * u); });
    } else if (starts("SN_WAVING")) {
        b = Silence(1.6f);
        Crowd(b, 350, 400, 0.2f, [](float) { return 0.6f; });
        Crowd(b, 2500.0f + 200.0f * v, 1500, 0.2f,
              [&](float u) { return 0.5f + 0.5f * std::sin(2.0f * kPi * u * (4.0f + v)); });
    } else if (starts("SN_GOODPUBLIC") || starts("SN_BADPUBLIC")) {
        // The shorter stem is enough here, because the branch admits only the two public families.
        const bool good = starts("SN_GOOD");
        b = Silence(1.5f);
        Crowd(b, 400, 500, 0.2f, [](float) { return 0.6f; });
        if (good) {
            Claps(b, 0.3f, [&](float) { return 25.0f + 3.0f * v; });
            Voice(b, 0.2f, 0.9f, 200.0f + 12.0f * v, 280.0f + 10.0f * v, 0.15f, kO, kA);
        } else {
            Crowd(b, 4500, 2000, 0.25f, [](float u) { return u; });
            Voice(b, 0.1f, 1.1f, 160.0f + 8.0f * v, 120.0f + 6.0f * v, 0.15f, kU, kU);
        }
    } else if (starts("SN_OLE")) {
        b = Silence(1.3f);
        Crowd(b, 400, 500, 0.15f, [](float u) { return 1.0f - u; });
        for (int k = 0; k < 5; ++k) {  // many voices: "o-le"
            const float f = 150.0f + 30.0f * static_cast<float>(k) + 6.0f * v;
            Voice(b, 0.05f * static_cast<float>(k % 2), 0.45f, f, f * 1.05f, 0.08f, kO, kO);
            // The second syllable starts just as the first fades, at 0.45 against an end of 0.45,
            // or 0.48 against 0.5 for the odd voices, which come in late to blur the chorus.
            Voice(b, 0.45f + 0.03f * static_cast<float>(k % 2), 0.7f, f * 1.12f, f, 0.08f, kE, kE);
        }
    } else if (starts("SN_CITE")) {
        b = Silence(0.9f);
        Voice(b, 0.02f, 0.3f, 170.0f + 8.0f * v, 210.0f + 8.0f * v, 0.3f, kE, kE);  // "eh"
        Voice(b, 0.4f, 0.45f, 220.0f + 6.0f * v, 160.0f, 0.3f, kO, kO);            // "toro"
    } else if (starts("SN_COGIDA")) {
        b = Silence(1.2f);
        Voice(b, 0.0f, 1.1f, 420.0f, 180.0f, 0.35f, kA, kU);
        Crowd(b, 500, 600, 0.3f, [](float u) { return u; });
    } else if (starts("SN_CHANGETERCIO") || starts("SN_NOTICE")) {
        const bool notice = starts("SN_NOTICE");
        b = Silence(notice ? 1.2f : 2.2f);
        static constexpr int kFanfare[] = {0, 4, 7, 12, 7, 12};
        // The notice plays the first three notes from a higher root; the tercio change plays all
        // six.
        const int notes = notice ? 3 : 6;
        for (int i = 0; i < notes; ++i) {
            // The last note is held: for a notice it starts at 0.5 and ends at 1.2 seconds,
            // exactly the buffer's length.
            const float length = i + 1 == notes ? 0.7f : 0.22f;
            Note(b, 0.25f * static_cast<float>(i), length, Semitones(notice ? 392 : 262, kFanfare[i]), 0.3f,
                 Wave::Brass, 0.01f, 0.08f, 0.008f);
        }
    } else if (starts("SN_PASODOBLE")) {
        b = Silence(4.0f);
        static constexpr int kKeys[] = {0, 5, 7, 2, 9, 3, 10};
        // The variant moves the key, repeating after seven, and quickens the beat. It must not be
        // negative, as it indexes kKeys, and must stay below 25 to keep the beat positive.
        March(b, Semitones(147, kKeys[variant % 7]), variant, 0.5f - 0.02f * v);
    } else if (starts("SN_HAWBELL")) {
        b = Silence(2.5f);
        // Partials off the whole-number multiples give a bell's metallic ring; higher ones are
        // quieter in proportion.
        for (const float partial : {1.0f, 2.76f, 5.4f, 8.93f}) {
            Note(b, 0, 2.5f, 520.0f * partial, 0.2f / partial, Wave::Sine, 0.001f, 2.4f);
        }
    } else if (starts("SN_HORSECRASH")) {
        b = Silence(0.7f);
        Resonator thump(90.0f + 40.0f * v, 200);
        for (std::size_t i = 0; i < b.size(); ++i) {
            // The blow falls to about 37 per cent every 0.12 seconds, leaving almost nothing by
            // the end of the buffer.
            const float decay = std::exp(-static_cast<float>(i) / (0.12f * kRate));
            b[i] += 3.0f * decay * thump(Noise()) + 0.3f * decay * Noise();
        }
    } else if (starts("SN_HORSESNORT")) {
        b = Silence(0.8f);
        Crowd(b, 900, 1200, 0.6f, [](float u) { return std::sin(kPi * u) * (u < 0.5f ? 1.0f : 0.6f); });
        Voice(b, 0.5f, 0.3f, 110, 90, 0.15f, kU, kU);
    } else {  // the school's teacher naming a tool
        // Any name that matches no stem above also ends here, so a new family needs its own
        // branch.
        b = Silence(1.0f);
        Voice(b, 0.05f, 0.35f, 140.0f + 10.0f * v, 150.0f + 10.0f * v, 0.3f, kA, kE);
        Voice(b, 0.45f, 0.45f, 150.0f + 10.0f * v, 120.0f, 0.3f, kO, kA);
    }
    return b;
}

std::vector<std::int16_t> ToSamples(const Buffer& b)
{
    std::vector<std::int16_t> samples(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Mixed parts can add up past full scale, so they are clipped first; the factor of 32000
        // then keeps each value within 16 bits.
        const float s = std::clamp(b[i], -1.0f, 1.0f) * 32000.0f;
        samples[i] = static_cast<std::int16_t>(std::lround(s));
    }
    return samples;
}

// The number in a file name ("SN_OLE_07.WAV" → 6), 0 without one; for the
// school's files their place in the table's last run.
int VariantOf(const std::string& file, int order)
{
    const std::size_t dot = file.rfind('.');
    // The length test comes first so that the indexes before the dot stay inside the name. In
    // "SN_OLE_07.WAV" the dot is at 9, the underscore at 6 and the digits at 7 and 8.
    if (dot != std::string::npos && dot >= 3 && file[dot - 3] == '_' && std::isdigit(static_cast<unsigned char>(file[dot - 2]))) {
        // atoi stops at the dot and reads 07 as decimal 7, giving 6.
        return std::atoi(file.c_str() + dot - 2) - 1;
    }
    return order;
}

}  // namespace

// Files are synthesised in table order from one random sequence, so adding, moving or lengthening
// a noisy sound changes the noise in those after it. The first failed write ends the run.
bool BuildSounds(DataSink& sink)
{
    const std::vector<SoundRecord>& table = sink.GetOptions().tables.sounds;
    if (table.empty()) {
        return sink.Fail("Sounds\\", "no sound table given");
    }
    int order = 0;
    for (const std::string& file : GameSoundFiles(table)) {
        // The counter advances for numbered files too, so an unnumbered file's variant, 0 to 4,
        // depends on its place in the whole list.
        const std::vector<std::int16_t> samples = ToSamples(Synthesise(file, VariantOf(file, order++ % 5)));
        if (!sink.WriteBytes("Sounds\\" + file, PcmWave16(1, kRate, samples))) {
            return false;
        }
    }
    return true;
}

}  // namespace gamedata
