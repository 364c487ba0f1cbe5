// The string table: the nineteen localised texts of every language, one table per language.
#include "lang/strings.hpp"

#include <array>

namespace sumfall::lang {

namespace {

using Table = std::array<std::string_view, text_count>;

// One row as the tables below write it. The key serves only to prove that the row stands in its
// right place; make_table checks it and keeps the text alone, so a finished Table holds nineteen
// views and no keys.
struct Entry {
    Text key;
    // Points at a string literal, which lives as long as the program. That is why the views can be
    // copied into a Table and handed out by text() without anyone owning the characters.
    std::string_view text;
};

// Builds a language's table at compile time; a missing, extra, misplaced or empty entry stops
// the build, so every language always has all nineteen texts. Blanks inside the texts are
// part of them: texts are drawn centred, so they shift the text slightly.
template <std::size_t n>
consteval Table make_table(const Entry (&entries)[n]) {
    // n is deduced from the rows in the braces, while text_count follows Text::count. Adding a key
    // to Text therefore stops the build at each table until that table has a row for it, and a
    // table with 18 or 20 rows is refused in the same way.
    static_assert(n == text_count, "a language table needs exactly one text per key");
    // Starts as nineteen empty views. Since n equals text_count, the loop below overwrites each of
    // them.
    Table out{};
    for (std::size_t i = 0; i < n; ++i) {
        // A throw reached during consteval evaluation makes the call no constant expression, so
        // the compiler rejects it and nothing is thrown at run time. If the rows for nivel and
        // pedidos were swapped, i = 1 would meet pedidos, whose value is 2, and the build would
        // stop there.
        if (entries[i].key != static_cast<Text>(i)) throw "table entries must follow the key order";
        // Refuses only a text of length zero; one made of blanks alone would pass. Because no
        // table can hold an empty text, an empty result from text() means that the key was out of
        // range.
        if (entries[i].text.empty()) throw "a text may not be empty";
        // The row number equals the key's value by now, so text() can index with the key directly
        // and needs no search.
        out[i] = entries[i].text;
    }
    return out;
}

// Read for id 0, for Japanese and for ids of no language, so an edit here shows in all three
// cases. The keys tuto_00A and tuto_00B hold two halves of one sentence and have to be reworded
// together, here and in the other tables.
constexpr Table english = make_table({
    {Text::movimientos, "Movements"},
    {Text::nivel, "Level"},
    {Text::pedidos, "Orders"},
    {Text::tocar_para_empezar, "Touch to start! "},
    {Text::select_stage, "Select level"},
    {Text::nivel_muerto, "Lost "},
    {Text::finish_stage, "Win"},
    {Text::tuto_00A, "Get all orders before "},
    {Text::tuto_00B, "running out movements"},
    {Text::tuto_01, "Combines the blue blocks and adds value"},
    {Text::tuto_02, "The white blocks can not move or break "},
    {Text::tuto_03, "The red blocks change its value every move "},
    {Text::tuto_04, "The yellow blocks multiply the value"},
    {Text::select_world, " World Team "},
    {Text::dificultad_facil, "Easy "},
    {Text::dificultad_normal, "Normal"},
    {Text::dificultad_dificil, "Hard"},
    {Text::error_internet_1, "Error connecting to the internet "},
    {Text::error_internet_2, "Please connect internet"},
});

// Id 1. Lengths of these views count bytes, not letters: in UTF-8 "Fácil" has five letters but six
// bytes. Code that measures or cuts a text has to allow for that.
constexpr Table spanish = make_table({
    {Text::movimientos, "Movimientos "},
    {Text::nivel, "Nivel "},
    {Text::pedidos, "Pedidos "},
    {Text::tocar_para_empezar, "Tocar para empezar ! "},
    {Text::select_stage, "Selección de nivel "},
    {Text::nivel_muerto, "Has perdido "},
    {Text::finish_stage, "Victoria "},
    {Text::tuto_00A, "Consigue todos los pedidos antes "},
    {Text::tuto_00B, "de quedarte sin movimientos "},
    {Text::tuto_01, "Une bloques azules para conseguir tus pedidos "},
    {Text::tuto_02, "Bloques blancos no los puedes mover ni romper "},
    {Text::tuto_03, "Bloques rojos cambian su valor cada movimiento "},
    {Text::tuto_04, "Bloques amarillos multiplican el valor "},
    {Text::select_world, "Selección mundo"},
    {Text::dificultad_facil, "Fácil"},
    {Text::dificultad_normal, "Normal"},
    {Text::dificultad_dificil, "Difícil"},
    {Text::error_internet_1, "Error conexión a internet "},
    {Text::error_internet_2, "Por favor , conecte internet  "},
});

// Id 2, given by the place of &french in the list of tables further down and not by where this
// definition stands. Moving the definition changes nothing; moving the pointer changes the
// language an id speaks.
constexpr Table french = make_table({
    {Text::movimientos, "Mouvements"},
    {Text::nivel, "Niveau "},
    {Text::pedidos, "Commandes"},
    {Text::tocar_para_empezar, "Toucher pour commencer ! "},
    {Text::select_stage, "Sélection du niveau "},
    {Text::nivel_muerto, "Défaite"},
    {Text::finish_stage, "Victoire"},
    {Text::tuto_00A, "Obtenez toutes les commandes avant "},
    {Text::tuto_00B, "exécutant des mouvements "},
    {Text::tuto_01, "Blocs bleus juin pour obtenir vos ordres "},
    {Text::tuto_02, "Blocs blancs ne peuvent pas se déplacer ou casser "},
    {Text::tuto_03, "Blocs rouges changent sa valeur chaque mouvement "},
    {Text::tuto_04, "Blocs jaunes multiplient la valeur "},
    {Text::select_world, "Sélection de monde"},
    {Text::dificultad_facil, "Facile"},
    {Text::dificultad_normal, "Normal"},
    {Text::dificultad_dificil, "Difficile "},
    {Text::error_internet_1, " Erreur de connexion à Internet "},
    {Text::error_internet_2, " S'il vous plaît connecter à Internet "},
});

// Id 3. Its tutorial rows are among the longer ones of the Latin-script tables, so a rewording is
// worth checking against the width of the place where it is drawn; make_table checks order and
// emptiness but no length.
constexpr Table german = make_table({
    {Text::movimientos, "Bewegungen "},
    {Text::nivel, "Ebene "},
    {Text::pedidos, "Bestellungen "},
    {Text::tocar_para_empezar, "Zu spielen, um zu starten! "},
    {Text::select_stage, "Select Ebene "},
    {Text::nivel_muerto, "Sie verloren "},
    {Text::finish_stage, "Sieg"},
    {Text::tuto_00A, "Erhalten Sie alle Bestellungen, die vor "},
    {Text::tuto_00B, "äuft aus Bewegungen "},
    {Text::tuto_01, "Bindet die blauen Blöcke , Ihre Aufträge zu bekommen "},
    {Text::tuto_02, "Weißen Blöcken, kann sich nicht bewegen oder brechen "},
    {Text::tuto_03, "Rote Blöcke ändern Sie seinen Wert jede Bewegung "},
    {Text::tuto_04, "Gelben Blöcke multiplizieren Sie den Wert"},
    {Text::select_world, "Auswahl der Welt"},
    {Text::dificultad_facil, "Leicht"},
    {Text::dificultad_normal, "Normal "},
    {Text::dificultad_dificil, "Schwierigen"},
    {Text::error_internet_1, "Internetverbindungsfehler"},
    {Text::error_internet_2, "Bitte schließen Sie Internet "},
});

// Id 4. As an example of a lookup, text(4, Text::nivel) picks this table through in_language,
// turns the key into 1 and returns the second row, "Livello".
constexpr Table italian = make_table({
    {Text::movimientos, "Movimenti"},
    {Text::nivel, "Livello"},
    {Text::pedidos, "Ordini"},
    {Text::tocar_para_empezar, "Toccare per iniziare! "},
    {Text::select_stage, "Selezione livello "},
    {Text::nivel_muerto, "Hai perso "},
    {Text::finish_stage, "Vittoria"},
    {Text::tuto_00A, "Get tutti gli ordini prima "},
    {Text::tuto_00B, "esaurimento movimenti "},
    {Text::tuto_01, "Lega i blocchi blu per ottenere i vostri ordini "},
    {Text::tuto_02, "Blocchi bianchi non possono muoversi o rompere "},
    {Text::tuto_03, "Blocchi rossi cambiano il suo valore ogni mossa "},
    {Text::tuto_04, "Blocchi gialli moltiplicano il valore"},
    {Text::select_world, "Squadra del mondo "},
    {Text::dificultad_facil, "Facile"},
    {Text::dificultad_normal, "Normale"},
    {Text::dificultad_dificil, "Difficile"},
    {Text::error_internet_1, "Errore di connessione internet"},
    {Text::error_internet_2, "Collegare internet"},
});

// Id 5. The table supplies words only; the font family comes from the languages table in the
// header. A new language needs an entry in both, and per_language stops the build if either list
// is shorter than the Language enum.
constexpr Table portuguese = make_table({
    {Text::movimientos, "movimentos"},
    {Text::nivel, "Nível "},
    {Text::pedidos, "Ordens"},
    {Text::tocar_para_empezar, "Toque para começar! "},
    {Text::select_stage, "Seleção nivel"},
    {Text::nivel_muerto, "Você perdeu "},
    {Text::finish_stage, "Vitória"},
    {Text::tuto_00A, "Obter todas as encomendas antes "},
    {Text::tuto_00B, "ficando sem movimentos "},
    {Text::tuto_01, "Liga os blocos azuis para obter as suas encomendas "},
    {Text::tuto_02, "Blocos brancos não pode se mover ou quebrar "},
    {Text::tuto_03, "Blocos vermelhos alterar seu valor a cada movimento "},
    {Text::tuto_04, "Blocos amarelos multiplicar o valor "},
    {Text::select_world, "Selecção do mundo"},
    {Text::dificultad_facil, "Fácil"},
    {Text::dificultad_normal, "Formal "},
    {Text::dificultad_dificil, "Difícil"},
    {Text::error_internet_1, "Erro de conexão com a internet "},
    {Text::error_internet_2, "Por favor ligar internet"},
});

// Id 6. Letters such as ş, ğ and ı lie outside Latin-1, so the Latin family has to use a face that
// covers Latin Extended-A as well.
constexpr Table turkish = make_table({
    {Text::movimientos, "Hareketleri"},
    {Text::nivel, "Seviye"},
    {Text::pedidos, "Emir"},
    {Text::tocar_para_empezar, "Başlatmak için oynuyor!"},
    {Text::select_stage, "Select level"},
    {Text::nivel_muerto, "Kayıp"},
    {Text::finish_stage, "Zafer"},
    {Text::tuto_00A, "Once tüm siparişleri almak"},
    {Text::tuto_00B, "hareketleri tükeniyor"},
    {Text::tuto_01, "Siparişlerinizi almak içinmavi blokları bağlar"},
    {Text::tuto_02, "Beyaz bloklar hareket ya da kıramaz"},
    {Text::tuto_03, "Kırmızı blok her hareket onun değerini değiştirmek"},
    {Text::tuto_04, "Sarı blokdeğerini çarpın"},
    {Text::select_world, "Dünya takımı"},
    {Text::dificultad_facil, "Kolay"},
    {Text::dificultad_normal, "Normal"},
    {Text::dificultad_dificil, "Zor"},
    {Text::error_internet_1, "Internet bağlantısı hatası"},
    {Text::error_internet_2, "Internet bağlamak lütfen"},
});

// Id 7, the one table in Cyrillic script, and the id that the languages table pairs with
// Family::cyrillic. The two places have to agree, or these rows would be drawn with another
// family's handles. In UTF-8 each Cyrillic letter takes two bytes, so "уровень" has 7 letters and
// 14 bytes.
constexpr Table russian = make_table({
    {Text::movimientos, "движения"},
    {Text::nivel, "уровень"},
    {Text::pedidos, "заказы "},
    {Text::tocar_para_empezar, "нажать чтобы начать ! "},
    {Text::select_stage, "выберите уровень "},
    {Text::nivel_muerto, "проиграли "},
    {Text::finish_stage, "победа"},
    {Text::tuto_00A, "получить все заказы до "},
    {Text::tuto_00B, "конца двишений "},
    {Text::tuto_01, "Соедините синие блоки, чтобы получить ваши заказы "},
    {Text::tuto_02, "белые блоки не могут двигаться ни сломатся "},
    {Text::tuto_03, "Красные блоки изменяют его значение каждое движение "},
    {Text::tuto_04, "Желтые блоки умножает значение "},
    {Text::select_world, "Выберите мир "},
    {Text::dificultad_facil, "легкий"},
    {Text::dificultad_normal, "нормальный "},
    {Text::dificultad_dificil, "трудный "},
    {Text::error_internet_1, "ошибка подключения "},
    {Text::error_internet_2, "пожалуйста, подключиться к интернету "},
});

// Id 8, the last language with a table of its own; the entry after it in the list points back to
// English. The texts are plain ASCII, so here bytes and letters agree: "Tahap" counts 5 either
// way.
constexpr Table malay = make_table({
    {Text::movimientos, "Pergerakan "},
    {Text::nivel, "Tahap"},
    {Text::pedidos, "Pesanan "},
    {Text::tocar_para_empezar, "Bermain untuk bermula! "},
    {Text::select_stage, "Pilih tahap "},
    {Text::nivel_muerto, "Anda hilang"},
    {Text::finish_stage, "Kemenangan"},
    {Text::tuto_00A, "Mendapatkan semua pesanan sebelum"},
    {Text::tuto_00B, "kehabisan pergerakan "},
    {Text::tuto_01, "Mengikat blok biru untuk mendapatkan pesanan anda "},
    {Text::tuto_02, "Blok putih tidak boleh bergerak atau memecahkan "},
    {Text::tuto_03, "Blok merah menukar nilai setiap langkah "},
    {Text::tuto_04, "Blok kuning darab nilai "},
    {Text::select_world, "Pasukan dunia "},
    {Text::dificultad_facil, "Mudah"},
    {Text::dificultad_normal, "Biasa"},
    {Text::dificultad_dificil, "Sukar"},
    {Text::error_internet_1, "Ralat sambungan Internet"},
    {Text::error_internet_2, "sila menyambung internet "},
});

// Indexed by language id; Japanese shows the English texts.
constexpr PerLanguage<const Table*> tables =
    per_language<const Table*>({&english, &spanish, &french, &german, &italian, &portuguese,
                                &turkish, &russian, &malay, &english});

}  // namespace

// Two steps: the id picks a table, then the key picks the row. text(9, Text::nivel) follows the
// tenth pointer to the English table and returns "Level". The view refers to static storage, so
// callers may keep it, but after a language change they have to ask again to get the new words.
std::string_view text(int id, Text key) {
    // The value is unsigned, so the upper bound is the only one to test. Text::count becomes 19,
    // fails the test and gives an empty view, whereas a bad id still gives a real text.
    const auto k = static_cast<std::size_t>(key);
    // An unknown language id speaks English rather than reading past the tables.
    return k < text_count ? (*in_language(tables, id))[k] : std::string_view{};
}

}  // namespace sumfall::lang
