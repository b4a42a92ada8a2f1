/*
 * Keeps the choices for the next corrida: ring, torero, bull and game mode, with the tables that
 * random bulls are drawn from. Construction clears the fields, loads the defaults and draws a
 * bull; the setters then overwrite single values and do little checking. Texts pass through Cut,
 * which bounds their length. OpenUserData turns the current name, nickname and mode into an open
 * player record, so these must be set before it, and SaveUserData works only on a record opened
 * that way.
 */
#include "game/records/GPlayerSetup.h"

#include <array>
#include <cstring>

#include "framework/GIniFile.h"
#include "game/records/GUserGameData.h"
#include "platform/debug.h"
#include "platform/fileio.h"

namespace {

// Longest text a setter keeps, in bytes; Cut drops the rest without notice.
constexpr std::size_t kMaxText = 255;

// File names must stay upper case, because LookUpCoat raises only the skin name before it searches
// here. Row order matters for partial names, as the first hit wins. Display names may repeat
// ("Negro Azabache" has two rows), so a name does not identify a row.
const std::array<GBullCoat, 30> kCoats = {{
    {"T_NEGROZAINO.TGA", "Negro Zaino"},
    {"T_ALBARDADO_S.TGA", "Casta\xF1o Albardado"},
    {"T_ANTEADO_S.TGA", "Anteado"},
    {"T_ATIZONADO_S.TGA", "Cardeno Oscuro"},
    {"T_AZABACHE_S.TGA", "Negro Azabache"},
    {"T_BERRCOCAL_S.TGA", "Berrendo Cardeno"},
    {"T_BERRCO_S.TGA", "Berrendo Colorado"},
    {"T_BERRNE_S.TGA", "Berrendo Negro"},
    {"T_BURRACO_S.TGA", "Burraco Bragado"},
    {"T_CARDENO_S.TGA", "Cardeno Carinegro"},
    {"T_CASTANYO_S.TGA", "Casta\xF1o"},
    {"T_CHORRMOR_S.TGA", "Colorado"},
    {"T_CHORRVER01_S.TGA", "Mulato"},
    {"T_CHORRVER_S.TGA", "Casta\xF1o"},
    {"T_COLORADO_S.TGA", "Colorado Bocidor."},
    {"T_ENSABANADO_S.TGA", "Ensabanado Botineg."},
    {"T_JABONERO_S.TGA", "Jabonero claro"},
    {"T_JIJON_S.TGA", "Jijon"},
    {"T_MELOCOTON_S.TGA", "Melocoton"},
    {"T_MOSQUEADO_S.TGA", "Negro Azabache"},
    {"T_MULATO01_S.TGA", "Negro Mulato Brag."},
    {"T_MULATO_S.TGA", "Negro Mulato"},
    {"T_NEGROBRAGA01_S.TGA", "Negro Bragado"},
    {"T_NEGROBRAGA_S.TGA", "Negro Bragado Corr."},
    {"T_NEGROCALCE_S.TGA", "Negro Bragado Calc."},
    {"T_NEGROLISTON_S.TGA", "Negro Liston"},
    {"T_RETINTO_S.TGA", "Retinto"},
    {"T_SALINERO_S.TGA", "Salinero"},
    {"T_SARDO_S.TGA", "Sardo"},
    {"T_TOSTAO_S.TGA", "Bronceado"},
}};

// The position in this table is the value of breederIndex_, so reordering the rows changes what a
// given index means.
const std::array<const char*, 8> kBreeders = {"Ruano Belchite", "Ulloa Carrasco", "De la Sierpe",   "De Almunia",
                                              "Ibarra Lezama",  "Solana y Pardo", "Moreno Tiscar", "Arroyuelo"};

// The declared size must match the number of names: surplus entries would be null pointers, which
// RandomBull could assign to a string. Accented letters are single-byte escapes. A literal is
// split where the next letter is also a hex digit, as in "Avefr\xED" "a"; unsplit, the escape
// would swallow that letter.
const std::array<const char*, 306> kBullNames = {
    "Abrile\xF1o", "Aguafiestas", "Aguardientero", "Agujeto", "Alcotano", "Aldeano", "Algarrobo",
    "Alicantino", "Almendro", "Andrajoso", "Apreturas", "Arlequ\xEDn", "Arrec\xEDo", "Arriero", "Artillero",
    "Atrasado", "Avefr\xED" "a", "Avioncito", "Avispado", "Azulejo", "Baco", "Bailador", "Bailar\xEDn",
    "Ballestero", "Barbado", "Barbalimpia", "Barrab\xE1s", "Bastonito", "Batanero", "Batanito", "Beaduc",
    "Belador", "Belloso", "Beto", "Bienmesabe", "Bienvenido", "Bigote", "Boboso", "Bocineto", "Bodeguero",
    "Bonito", "Borracho", "Botonero", "Bragao", "Brasile\xF1o", "Brav\xEDo", "Bribon", "Buenastardes",
    "Buenmocito", "Burlero", "Buscador", "Cabile\xF1o", "Cadino", "Calcetero", "Canalote", "Cantaor",
    "Cantareo", "Cantinero", "Capit\xE1n", "Carafeo", "Caramelo", "Carbonero", "Careto", "Carnicero",
    "Carolo", "Carpintero", "Carretilla", "Cartero", "Carvajal", "Cascabelero", "Castellano", "Catal\xE1n",
    "Cazuela", "Centello", "Cerezo", "Cerrojolo", "Chachiporro", "Chaparro", "Chavin", "Cidro", "Cigarrero",
    "Civil\xF3n", "Claro de luna", "Clavellino", "Clavijito", "Cobijero", "Cocinero", "Coleto", "Colladero",
    "Colombiano", "Conducido", "Conocido", "Copetes", "Corcha\xEDto", "Albarejo", "Cornigordo", "Corredor",
    "Corselero", "Corucho", "Corzo", "Coscorrero", "Tamborilero", "Costurero", "Cubatisto", "Cucharero",
    "Cuchareto", "Cuenco", "Desertor", "Desorejado", "Diablito", "Diano", "Displicente", "Empacador",
    "Enrejado", "Ermita\xF1o", "Pimentero", "Escribano", "Espantap\xE1jaros", "Estirao", "Estrella\xEDto",
    "Estudiante", "Estudiantino", "Fadanguero", "Fanfarreto", "Farolero", "Farolillo", "Farruquero",
    "Fastidioso", "Favorito", "Fe\xEDllo", "Ferrador", "Finito", "Fistol", "Flautino", "Florido", "Frades",
    "Mostacero", "Fuentes", "Galleguito", "Gamito", "Ganalote", "Garcito", "Generoso", "Gir\xF3n",
    "Gitanito", "Golondrino", "Gordito", "Gorrioncito", "Granadillo", "Granadino", "Grasito", "Guapillo",
    "Guapito", "Guitanero", "Hablador", "Hechicero", "Holgaz\xE1n", "Hortelano", "Huerfanito", "Huevero",
    "Islero", "Italiano", "Jabato", "Jabonero", "Jaquerito", "Jaquet\xF3n", "Jarabito", "Jaranero",
    "Josebita", "Jerezano", "Jocinero", "Laborioso", "Labriego", "Ventanero", "Lancerito", "Lanzaquema",
    "Larguirucho", "Leng\xFC" "eto", "Libertado", "Liebro", "Lindo", "List\xF3n", "Loquito", "Lucero",
    "Luchador", "Lumbrero", "Lunero", "Madrilito", "Manchanudo", "Mandar\xEDn", "Manzanito", "Maravilla",
    "Marfilado", "Marinero", "Mariscal", "Mediaonza", "Mediatumba", "Meleno", "Merino", "Mirador", "Mireto",
    "Mojoso", "Mon\xEDn", "Mo\xF1udo", "Mordedor", "Morenito", "Morito", "Murciano", "Murci\xE9lago",
    "Nadador", "Negociante", "Ni\xF1o", "Nochetriste", "Ochopicos", "Oncito", "Operario", "Ouriva",
    "Ovaciones", "Pach\xF3n", "Pajarito", "Palancar", "Palmero", "Panadero", "Pandereto", "Pa\xF1olero",
    "Partidario", "Pato", "Pavito", "Pedroso", "Pegajoso", "Pele\xF3n", "Peluqu\xEDn", "Pendolito",
    "Perdig\xF3n", "Perdulario", "Peregrino", "Plateresco", "Playero", "Pobret\xF3n", "Pocapena", "Poeta",
    "Poleo", "Pregonero", "Presidente", "Profeta", "Puntillo", "Rabanero", "Ramito", "Rat\xF3n", "Rayo",
    "Recluso", "Regal\xF3n", "Relamp\xEDo", "Relicario", "Risquero", "Rizador", "Romano", "Romito",
    "Ronde\xF1o", "Ropavieja", "Rosaledo", "Rosquillero", "Rubito", "Sabihondo", "Sacrist\xE1n", "Saltador",
    "Sanluque\xF1o", "Secretario", "Semillero", "Se\xF1orito", "Serranito", "Sombreiro", "Tabernero",
    "Tahonero", "Temerario", "Tempestuoso", "Tendero", "Tigreso", "Timador", "Tim\xF3n", "Toledano",
    "Tontuelo", "Topador", "Topinero", "Tramillero", "Trianero", "Trot\xF3n", "Trovador", "Tunerito",
    "Vanidoso", "Vareador", "Varino", "Venancio", "Ventolero", "Verd\xF3n", "Vinatero", "Violeto", "Vito",
    "Vitola", "Voleto", "Zagal", "Zamarro", "Zambombero", "Zambullido", "Zancajoso", "Zapatero",
};

// Returns an owned copy, so the caller's view need not outlive the call. A text of 300 bytes keeps
// its first 255, and a shorter one is copied whole.
std::string Cut(std::string_view text)
{
    return std::string(text.substr(0, kMaxText));
}

}  // namespace

// The three spans refer to static tables, so callers may keep them after the call.
std::span<const GBullCoat> BullCoats() { return kCoats; }
std::span<const char* const> Breeders() { return kBreeders; }
std::span<const char* const> BullNames() { return kBullNames; }

GPlayerSetup::GPlayerSetup(std::string_view baseFolder, plat::Rand15Generator& rand, GRecordFiles* files)
    : base_(baseFolder), rand_(rand), files_(files)
{
    // File paths are built by plain appending, so the folder must end in a separator: "C:\Game"
    // becomes "C:\Game\". An empty folder stays empty, which keeps the paths relative instead of
    // pointing at the drive's root.
    if (!base_.empty() && base_.back() != '\\' && base_.back() != '/') {
        base_ += '\\';
    }
    Reset();
    LoadDefaults();
}

GPlayerSetup::~GPlayerSetup() = default;

// Drops the open record without calling Save, so SaveUserData has to come first if its changes
// matter. The game mode, the torero's looks and the bull's complexion and horn weights are not
// touched here.
void GPlayerSetup::Reset()
{
    userData_.reset();
    playerCount_ = 0;
    bullRingFile_.clear();
    bullFile_.clear();
    toreroFile_.clear();
    toreroName_.clear();
    nickname_.clear();
    toreroImage_.reset();
    breederIndex_ = 0;
    breeder_.clear();
    bullName_.clear();
    bullWeight_ = 0;
    coatName_.clear();
    bullSkin_.clear();
    quality_ = 0;
}

bool GPlayerSetup::LoadDefaults()
{
    struct Default {
        const char* key;
        const char* value;
        std::string* field;
    };
    // Pairs each INI key with its built-in value and the field it fills, so one table drives both
    // passes below. A new default needs only a new row.
    const Default defaults[] = {
        {"DEF_BULLRING", "MO_PRI_BARCELONA.GRF", &bullRingFile_},
        {"DEF_BULL", "MO_BULL_01.GRF", &bullFile_},
        {"DEF_TORERO", "MO_TORERO_01.GRF", &toreroFile_},
        {"DEF_BULLSKIN", "T_NEGROZAINO.TGA", &bullSkin_},
    };
    // Built-in values go in first, so a missing file or a missing key leaves a usable name behind.
    for (const Default& d : defaults) {
        *d.field = d.value;
    }
    // Only an existing file is opened: opening creates a missing one.
    const std::string path = base_ + "Data\\RIREZI.INI";
    if (plat::FileExists(path.c_str())) {
        GIniFile ini(path.c_str(), true);
        for (const Default& d : defaults) {
            std::string value;
            if (ini.GetValue("GENERAL", d.key, value)) {
                *d.field = Cut(value);
            }
        }
    }
    toreroName_ = "Rode Varrueco";
    nickname_ = "El Mirlo";
    // Comes last because it also draws a skin, which replaces the one set above.
    RandomBull();
    return true;
}

// Makes five draws in a fixed order: name, breeder, coat, weight, quality. Adding, removing or
// moving a draw changes the bulls that follow from the same generator state. The rows index the
// tables directly, so they rely on draws that are not negative.
bool GPlayerSetup::RandomBull()
{
    const int nameRow = rand_.Next() % static_cast<int>(kBullNames.size());
    breederIndex_ = rand_.Next() % static_cast<int>(kBreeders.size());
    const int coatRow = rand_.Next() % static_cast<int>(kCoats.size());
    bullName_ = kBullNames[nameRow];
    breeder_ = kBreeders[breederIndex_];
    bullSkin_ = kCoats[coatRow].file;
    // Must follow the new skin, since the coat name is derived from it.
    LookUpCoat();
    // Gives 550 to 630 kilograms: a draw of 100 leaves 19 after the modulo and so 569.
    bullWeight_ = rand_.Next() % 81 + 550;
    quality_ = rand_.Next() % 3;
    // Resizing sets only the length: weights already present keep their values, and only added
    // entries start at 0.
    hornWeights_.resize(kHornWeights, 0.0f);
    complexion_.resize(kComplexionWeights, 0.0f);
    return true;
}

// Finds the display name for bullSkin_ by substring, and raises the stored skin name to upper case
// on the way. "t_mulato" becomes "T_MULATO" and meets T_MULATO01_S.TGA first, giving "Negro Mulato
// Brag."; the full T_MULATO_S.TGA reaches its own row. Without a hit the former coat name stays.
void GPlayerSetup::LookUpCoat()
{
    for (char& c : bullSkin_) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // An empty skin name would be part of every file name.
    if (bullSkin_.empty()) {
        return;
    }
    for (const GBullCoat& coat : kCoats) {
        if (std::strstr(coat.file, bullSkin_.c_str())) {
            coatName_ = coat.name;
            return;
        }
    }
}

// Looks the name up anew on each call, because SetBullSkin changes only the file name. The pointer
// belongs to coatName_ and may become invalid when that string changes.
const char* GPlayerSetup::GetCoatName()
{
    LookUpCoat();
    return coatName_.c_str();
}

bool GPlayerSetup::OpenUserData()
{
    // The record object is created once and reused by later calls until Reset drops it.
    if (!userData_) {
        userData_ = std::make_unique<GUserGameData>(files_);
    }
    // The nickname is handed over before Open on each call, so a reused object does not enter Open
    // with an earlier player's nickname.
    userData_->SetNickname(nickname_.c_str());
    userData_->Open(base_, toreroName_.c_str(), gameMode_ == kRoadToTriumph);
    return true;
}

bool GPlayerSetup::SaveUserData()
{
    // False before the first OpenUserData and after Reset; the null test must stay on the left.
    return userData_ && userData_->Save();
}

bool GPlayerSetup::SetGameMode(std::int32_t mode)
{
    // Takes effect on the record at the next OpenUserData, which passes on whether the mode is
    // kRoadToTriumph.
    gameMode_ = mode;
    return true;
}

bool GPlayerSetup::SetPlayerCount(std::int32_t count)
{
    playerCount_ = count;
    return true;
}

bool GPlayerSetup::SetBullRingFile(std::string_view file)
{
    bullRingFile_ = Cut(file);
    return true;
}

bool GPlayerSetup::SetBullFile(std::string_view file)
{
    bullFile_ = Cut(file);
    return true;
}

bool GPlayerSetup::SetToreroFile(std::string_view file)
{
    toreroFile_ = Cut(file);
    return true;
}

bool GPlayerSetup::SetToreroName(std::string_view name)
{
    // A record that is already open is not switched to the new name; that takes another
    // OpenUserData.
    toreroName_ = Cut(name);
    return true;
}

bool GPlayerSetup::SetNickname(std::string_view nickname)
{
    nickname_ = Cut(nickname);
    return true;
}

bool GPlayerSetup::SetToreroImage(std::shared_ptr<GImage> image)
{
    // Takes over the caller's reference and releases the one held to the former image. Null is
    // accepted and leaves no image.
    toreroImage_ = std::move(image);
    return true;
}

bool GPlayerSetup::SetToreroLooks(const std::vector<float>& looks)
{
    looks_ = looks;
    return true;
}

bool GPlayerSetup::SetBreeder(std::string_view breeder)
{
    breeder_ = Cut(breeder);
    for (std::size_t i = 0; i < kBreeders.size(); ++i) {
        // The match is exact, including case: "Ibarra Lezama" sets index 4.
        if (breeder_ == kBreeders[i]) {
            breederIndex_ = static_cast<std::int32_t>(i);
            return true;
        }
    }
    // An unknown breeder is still kept as text and reported as success, while breederIndex_ stays
    // at its former row. The message prints at most 64 characters of the name.
    plat::DebugPrintf("GPlayerSetup: breeder \"%.64s\" is not in the table\n", breeder_.c_str());
    return true;
}

bool GPlayerSetup::SetBullName(std::string_view name)
{
    bullName_ = Cut(name);
    return true;
}

bool GPlayerSetup::SetBullWeight(std::int32_t kilograms)
{
    // Stored as given; the 550 to 630 range applies only to drawn bulls.
    bullWeight_ = kilograms;
    return true;
}

bool GPlayerSetup::SetBullSkin(std::string_view file)
{
    // Leaves coatName_ as it was until GetCoatName looks it up again.
    bullSkin_ = Cut(file);
    return true;
}

bool GPlayerSetup::SetBullComplexion(const std::vector<float>& weights)
{
    // Replaces the whole list, length included; the next RandomBull brings it back to
    // kComplexionWeights entries.
    complexion_ = weights;
    return true;
}

bool GPlayerSetup::SetBullHornWeights(const std::vector<float>& weights)
{
    hornWeights_ = weights;
    return true;
}

bool GPlayerSetup::SetBullQuality(std::int32_t quality)
{
    // Not limited here, whereas RandomBull yields 0, 1 or 2.
    quality_ = quality;
    return true;
}
