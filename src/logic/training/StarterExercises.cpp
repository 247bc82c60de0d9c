/*
 * Builds the starter exercises offered for a catalog from constant tables, in the language asked
 * for. kRows holds the figures that do not depend on language, and each kLanguages entry holds the
 * texts, matched to the rows by position, and the material names, matched by key.
 * starterExercises() picks the language, walks the rows and joins both halves into catalog items
 * with ids made from the row keys. starterToAdd() calls it and drops the items that the given
 * catalog already has by id or by name. The tables are constant, so no call affects the next.
 */
#include "logic/training/StarterExercises.h"

#include <QSet>
#include <array>
#include <optional>

namespace {

// The part of a starter exercise that is the same in every language. The position of a row in
// kRows is also the index of its name and description in each language's texts, so a row inserted,
// moved or removed needs the same change in all the languages. For example, plank is row 16
// counted from 0, and texts[16] is "Plank" in Italian and "Deska" in Polish.
struct StarterRow {
    // Becomes the item's id after the prefix "starter_", so it has to be unique among the rows and
    // should stay as it is once catalogs hold such items: with a changed key, starterToAdd() could
    // recognise an item added earlier only by its name. It is read as Latin-1, so it should be
    // plain ASCII.
    const char* key;
    // One of five Italian words in the table, copied into the item's category as it stands
    // whatever the language. A Japanese item therefore still carries "Riscaldamento": this is a
    // fixed word, not a text in the chosen language.
    const char* phase;
    // Set for exercises done by time and empty for those counted in reps; each row fills exactly
    // one of the two. plank has 45 here and no reps, burpees has no duration and 8 reps. Empty is
    // different from 0: it reaches the item as a missing value.
    std::optional<int> durationSec;
    // Between 1 and 4 in the table and present in each row, hence no optional; light_jog is the
    // one row with a single set.
    int sets;
    std::optional<int> reps;
    // Empty only for light_jog, whose one set leaves nothing to rest between; the other rows hold
    // 10 to 90.
    std::optional<int> rest;
    // Runs from 2 for the stretches and arm_circles to 8 for pull_up.
    int rpe;
    // Filled from the front, at most two a row. The slot order is the order in the finished text,
    // so spike_approach with "ball" and "net" reads "Ball, Net" in English. A third material needs
    // a longer array, and the loop in starterExercises() follows the array's size by itself.
    std::array<const char*, 2> materials; // material keys; unused slots are null
};

// The translated half of one exercise. It carries no key of its own, so nothing but its place in
// the array ties it to a row, and a swapped pair would compile and give two exercises each other's
// texts.
struct StarterText {
    // Also takes part in the duplicate check of starterToAdd(), so rewording a name changes which
    // exercises of a user's own count as the same.
    const char* name;
    const char* description;
};

// The translation of one material key. Unlike the exercise texts, these are found by searching for
// the key, so their order within a language is free. The rows use nine keys, and each language
// lists the nine.
struct MaterialName {
    // Has to match the spelling in the rows' materials byte for byte, as it is compared with
    // qstrcmp; "Ball" would not match "ball".
    const char* key;
    const char* name;
};

// Everything that changes with the language, held in fixed arrays inside one constant. To add a
// language, add one entry with its code, 26 texts in the rows' order and the nine material names;
// languageFor() finds it without further changes.
struct StarterLanguage {
    // Compared whole and with case, as in "it" or "ja"; a code with a region such as "en_GB"
    // matches no entry and ends up with English.
    const char* code;
    // 26 is the number of rows in kRows, and the two have to grow together, since
    // starterExercises() uses the row index here without a check. Too many texts fail to compile,
    // but too few do not: the rest become null pointers, and those exercises would come out with
    // empty names and descriptions.
    StarterText texts[26];
    // One slot for each distinct material key in the rows. With fewer entries the unused slots
    // would hold null keys, which qstrcmp treats as different from a real key, so the missing
    // material would show its raw key.
    MaterialName materials[9];
};

// The built-in table: one row per exercise, in the order it is offered.
const StarterRow kRows[] = {
    { "jumping_jacks", "Riscaldamento", 20, 3, {}, 20, 3, { nullptr, nullptr } },
    { "lateral_shuffle", "Riscaldamento", 30, 3, {}, 20, 4, { nullptr, nullptr } },
    { "high_knees", "Riscaldamento", 20, 3, {}, 20, 5, { nullptr, nullptr } },
    { "arm_circles", "Riscaldamento", 30, 2, {}, 15, 2, { nullptr, nullptr } },
    { "light_jog", "Riscaldamento", 300, 1, {}, {}, 3, { nullptr, nullptr } },
    { "hamstring_stretch", "Allungamento", 30, 2, {}, 10, 2, { "mat", nullptr } },
    { "quad_stretch", "Allungamento", 30, 2, {}, 10, 2, { nullptr, nullptr } },
    { "shoulder_stretch", "Allungamento", 30, 2, {}, 10, 2, { nullptr, nullptr } },
    { "hip_flexor_stretch", "Allungamento", 30, 2, {}, 10, 2, { "mat", nullptr } },
    { "forearm_pass", "Tecnico", {}, 3, 30, 45, 5, { "ball", nullptr } },
    { "overhead_set", "Tecnico", {}, 3, 15, 45, 5, { "ball", nullptr } },
    { "serve", "Tecnico", {}, 3, 10, 45, 6, { "ball", nullptr } },
    { "spike_approach", "Tecnico", {}, 3, 8, 60, 7, { "ball", "net" } },
    { "block_footwork", "Tecnico", {}, 3, 10, 45, 6, { "net", nullptr } },
    { "dig_defense", "Tecnico", {}, 3, 10, 60, 7, { "ball", nullptr } },
    { "squat_jump", "Fisico", {}, 3, 10, 60, 7, { nullptr, nullptr } },
    { "plank", "Fisico", 45, 3, {}, 30, 6, { "mat", nullptr } },
    { "burpees", "Fisico", {}, 3, 8, 45, 7, { nullptr, nullptr } },
    { "lunges", "Fisico", {}, 3, 12, 45, 6, { nullptr, nullptr } },
    { "box_jump", "Fisico", {}, 3, 8, 60, 7, { "box", nullptr } },
    { "russian_twist", "Fisico", {}, 3, 20, 30, 6, { "medball", nullptr } },
    { "back_squat", "Pesi", {}, 4, 8, 90, 7, { "barbell", nullptr } },
    { "bench_press", "Pesi", {}, 4, 8, 90, 7, { "barbell", "bench" } },
    { "romanian_deadlift", "Pesi", {}, 3, 10, 90, 7, { "barbell", nullptr } },
    { "shoulder_press", "Pesi", {}, 3, 10, 75, 7, { "dumbbells", nullptr } },
    { "pull_up", "Pesi", {}, 3, 6, 90, 8, { "bar", nullptr } },
};

// Name and description of every row, per language, in the rows' order.
const StarterLanguage kLanguages[] = {
    { "it",
        {
            { "Jumping Jacks", "Salti con apertura e chiusura simultanea di gambe e braccia, a ritmo costante." },
            { "Spostamenti laterali", "Passi laterali veloci in posizione di difesa, senza incrociare i piedi." },
            { "Corsa con ginocchia alte", "Corsa sul posto portando le ginocchia all'altezza del bacino." },
            { "Rotazioni delle braccia", "Cerchi ampi con le braccia, avanti e indietro, per scaldare le spalle." },
            { "Corsa leggera", "Corsa a ritmo facile per alzare gradualmente la temperatura del corpo." },
            { "Allungamento posteriori della coscia",
                "Da seduto con la gamba tesa, porta il busto verso il piede senza rimbalzare." },
            { "Allungamento quadricipite",
                "In piedi, porta il tallone al gluteo tenendo il bacino in avanti. Poi cambia gamba." },
            { "Allungamento spalle",
                "Porta un braccio teso davanti al petto e tienilo con l'altro. Poi cambia braccio." },
            { "Allungamento flessori dell'anca",
                "In affondo con il ginocchio dietro a terra, spingi il bacino in avanti." },
            { "Bagher a coppie", "Ricezione a braccia unite con un compagno: piedi larghi, palla davanti al corpo." },
            { "Palleggio", "Palleggio sopra la fronte con le mani a triangolo, spingendo con le gambe." },
            { "Battuta", "Serie di battute da dietro la linea di fondo, puntando a zone precise del campo." },
            { "Rincorsa e schiacciata", "Rincorsa di tre o quattro passi, stacco a due piedi e colpo sopra la rete." },
            { "Muro: spostamenti", "Spostamenti laterali a rete e stacco con le mani sopra il nastro." },
            { "Difesa bassa", "Difesa su palle forti: posizione bassa, braccia davanti, piattaforma stabile." },
            { "Squat jump", "Dalla posizione accosciata, salto esplosivo verso l'alto e atterraggio morbido." },
            { "Plank", "Appoggio su avambracci e punte dei piedi, corpo in linea retta e addome contratto." },
            { "Burpees", "Dalla posizione eretta scendi a terra in appoggio, poi risali con un salto." },
            { "Affondi", "Passo avanti e ginocchio posteriore verso il suolo, busto eretto. Alterna le gambe." },
            { "Salti sul box", "Salto a piedi uniti sul box e discesa controllata." },
            { "Russian twist", "Seduto con il busto inclinato, ruota il tronco da un lato all'altro con la palla." },
            { "Squat con bilanciere",
                "Bilanciere sulle spalle: scendi con la schiena neutra e risali spingendo con i talloni." },
            { "Panca piana", "Da sdraiato, abbassa il bilanciere al petto e spingi fino a stendere le braccia." },
            { "Stacco rumeno",
                "Bilanciere vicino alle gambe: porta indietro il bacino con le ginocchia appena flesse e la schiena "
                "dritta." },
            { "Lento avanti con manubri", "Spingi i manubri sopra la testa senza inarcare la schiena." },
            { "Trazioni alla sbarra",
                "Appeso alla sbarra, porta il mento sopra di essa e scendi in modo controllato." },
        },
        {
            { "ball", "Palla" },
            { "mat", "Tappetino" },
            { "net", "Rete" },
            { "box", "Box" },
            { "medball", "Palla medica" },
            { "barbell", "Bilanciere" },
            { "bench", "Panca" },
            { "dumbbells", "Manubri" },
            { "bar", "Sbarra" },
        } },
    { "en",
        {
            { "Jumping Jacks", "Jump while opening and closing legs and arms together, at a steady rhythm." },
            { "Lateral shuffles", "Quick side steps in a defensive stance, without crossing the feet." },
            { "High knees", "Run in place bringing the knees up to hip height." },
            { "Arm circles", "Big circles with the arms, forward and backward, to warm up the shoulders." },
            { "Easy jog", "Jog at an easy pace to raise body temperature gradually." },
            { "Hamstring stretch", "Seated with one leg straight, reach the chest toward the foot without bouncing." },
            { "Quadriceps stretch",
                "Standing, bring the heel to the glute keeping the hips forward. Then switch legs." },
            { "Shoulder stretch",
                "Bring one straight arm across the chest and hold it with the other. Then switch arms." },
            { "Hip flexor stretch", "In a lunge with the back knee on the floor, push the hips forward." },
            { "Partner passing", "Pass with joined forearms to a partner: feet wide, ball in front of the body." },
            { "Setting", "Set the ball above the forehead with hands in a triangle, pushing with the legs." },
            { "Serving", "Series of serves from behind the baseline, aiming at specific zones of the court." },
            { "Approach and spike", "Three- or four-step approach, two-foot takeoff and a hit above the net." },
            { "Blocking footwork", "Side steps along the net and a jump with the hands above the tape." },
            { "Low defense", "Defense on hard-driven balls: low stance, arms forward, stable platform." },
            { "Squat jumps", "From a deep squat, jump explosively upward and land softly." },
            { "Plank", "Hold on forearms and toes, body in a straight line, core tight." },
            { "Burpees", "From standing, drop to a push-up position, then jump back up." },
            { "Lunges", "Step forward and lower the back knee toward the floor, chest up. Alternate legs." },
            { "Box jumps", "Jump onto the box with both feet and step down in a controlled way." },
            { "Russian twist", "Seated with the torso leaning back, rotate from side to side holding the ball." },
            { "Barbell back squat", "Bar on the shoulders: lower with a neutral back and drive up through the heels." },
            { "Bench press", "Lying down, lower the bar to the chest and press until the arms are straight." },
            { "Romanian deadlift",
                "Bar close to the legs: push the hips back with slightly bent knees and a flat back." },
            { "Dumbbell shoulder press", "Press the dumbbells overhead without arching the back." },
            { "Pull-ups", "Hanging from the bar, pull the chin above it and lower with control." },
        },
        {
            { "ball", "Ball" },
            { "mat", "Mat" },
            { "net", "Net" },
            { "box", "Box" },
            { "medball", "Medicine ball" },
            { "barbell", "Barbell" },
            { "bench", "Bench" },
            { "dumbbells", "Dumbbells" },
            { "bar", "Pull-up bar" },
        } },
    { "es",
        {
            { "Jumping Jacks", "Salta abriendo y cerrando piernas y brazos a la vez, a ritmo constante." },
            { "Desplazamientos laterales", "Pasos laterales rápidos en posición defensiva, sin cruzar los pies." },
            { "Carrera con rodillas altas", "Corre en el sitio subiendo las rodillas a la altura de la cadera." },
            { "Círculos de brazos",
                "Círculos amplios con los brazos, hacia delante y hacia atrás, para calentar los hombros." },
            { "Trote suave", "Trota a ritmo suave para elevar poco a poco la temperatura corporal." },
            { "Estiramiento de isquiotibiales",
                "Sentado con una pierna estirada, lleva el pecho hacia el pie sin rebotes." },
            { "Estiramiento de cuádriceps",
                "De pie, lleva el talón al glúteo manteniendo la cadera adelantada. Luego cambia de pierna." },
            { "Estiramiento de hombros",
                "Cruza un brazo estirado delante del pecho y sujétalo con el otro. Luego cambia de brazo." },
            { "Estiramiento de flexores de cadera",
                "En zancada con la rodilla de atrás en el suelo, empuja la cadera hacia delante." },
            { "Toque de antebrazos por parejas",
                "Pase de antebrazos a un compañero: pies separados, balón delante del cuerpo." },
            { "Colocación",
                "Coloca el balón por encima de la frente con las manos en triángulo, empujando con las piernas." },
            { "Saque", "Serie de saques desde detrás de la línea de fondo, apuntando a zonas concretas de la pista." },
            { "Carrera y remate",
                "Carrera de tres o cuatro pasos, batida con los dos pies y golpe por encima de la red." },
            { "Bloqueo: desplazamientos",
                "Pasos laterales a lo largo de la red y salto con las manos por encima de la banda." },
            { "Defensa baja", "Defensa de balones fuertes: posición baja, brazos adelante, plataforma estable." },
            { "Sentadilla con salto",
                "Desde una sentadilla profunda, salta hacia arriba de forma explosiva y aterriza con suavidad." },
            { "Plancha", "Apoyo sobre antebrazos y puntas de los pies, cuerpo en línea recta y abdomen firme." },
            { "Burpees", "De pie, baja a posición de flexión y vuelve a subir con un salto." },
            { "Zancadas",
                "Da un paso adelante y baja la rodilla de atrás hacia el suelo, pecho erguido. Alterna las piernas." },
            { "Saltos al cajón", "Salta al cajón con los dos pies y baja de forma controlada." },
            { "Giro ruso", "Sentado con el tronco inclinado hacia atrás, gira de un lado a otro sujetando el balón." },
            { "Sentadilla con barra",
                "Barra sobre los hombros: baja con la espalda neutra y sube empujando con los talones." },
            { "Press de banca", "Tumbado, baja la barra al pecho y empuja hasta estirar los brazos." },
            { "Peso muerto rumano",
                "Barra cerca de las piernas: lleva la cadera atrás con las rodillas algo flexionadas y la espalda "
                "recta." },
            { "Press de hombros con mancuernas",
                "Empuja las mancuernas por encima de la cabeza sin arquear la espalda." },
            { "Dominadas", "Colgado de la barra, sube la barbilla por encima de ella y baja con control." },
        },
        {
            { "ball", "Balón" },
            { "mat", "Esterilla" },
            { "net", "Red" },
            { "box", "Cajón" },
            { "medball", "Balón medicinal" },
            { "barbell", "Barra" },
            { "bench", "Banco" },
            { "dumbbells", "Mancuernas" },
            { "bar", "Barra de dominadas" },
        } },
    { "fr",
        {
            { "Jumping Jacks", "Sautez en ouvrant et en fermant jambes et bras en même temps, à un rythme régulier." },
            { "Déplacements latéraux", "Pas chassés rapides en position de défense, sans croiser les pieds." },
            { "Montées de genoux", "Courez sur place en montant les genoux à hauteur des hanches." },
            { "Cercles de bras",
                "Grands cercles avec les bras, vers l'avant et vers l'arrière, pour échauffer les épaules." },
            { "Footing léger", "Courez à allure facile pour augmenter progressivement la température du corps." },
            { "Étirement des ischio-jambiers",
                "Assis, une jambe tendue, amenez la poitrine vers le pied sans à-coups." },
            { "Étirement des quadriceps",
                "Debout, amenez le talon vers le fessier en gardant le bassin en avant. Puis changez de jambe." },
            { "Étirement des épaules",
                "Passez un bras tendu devant la poitrine et tenez-le avec l'autre. Puis changez de bras." },
            { "Étirement des fléchisseurs de hanche",
                "En fente, genou arrière au sol, poussez le bassin vers l'avant." },
            { "Manchette à deux", "Passe en manchette à un partenaire : pieds écartés, ballon devant le corps." },
            { "Passe haute", "Passez le ballon au-dessus du front, mains en triangle, en poussant avec les jambes." },
            { "Service", "Série de services derrière la ligne de fond, en visant des zones précises du terrain." },
            { "Course d'élan et attaque",
                "Course d'élan de trois ou quatre pas, appel à deux pieds et frappe au-dessus du filet." },
            { "Contre : déplacements", "Pas latéraux le long du filet et saut avec les mains au-dessus de la bande." },
            { "Défense basse",
                "Défense sur ballons puissants : position basse, bras en avant, plan de frappe stable." },
            { "Squat jump",
                "Depuis un squat profond, sautez de façon explosive vers le haut et réceptionnez-vous en douceur." },
            { "Gainage", "Appui sur les avant-bras et la pointe des pieds, corps bien aligné, abdominaux gainés." },
            { "Burpees", "Debout, descendez en position de pompe, puis remontez avec un saut." },
            { "Fentes",
                "Faites un pas en avant et descendez le genou arrière vers le sol, buste droit. Alternez les jambes." },
            { "Sauts sur box", "Sautez sur le box à pieds joints et redescendez de manière contrôlée." },
            { "Russian twist",
                "Assis, buste incliné vers l'arrière, tournez d'un côté à l'autre en tenant le ballon." },
            { "Squat à la barre",
                "Barre sur les épaules : descendez le dos neutre et remontez en poussant sur les talons." },
            { "Développé couché",
                "Allongé, descendez la barre jusqu'à la poitrine et poussez jusqu'à tendre les bras." },
            { "Soulevé de terre roumain",
                "Barre près des jambes : reculez le bassin, genoux légèrement fléchis et dos plat." },
            { "Développé épaules aux haltères", "Poussez les haltères au-dessus de la tête sans cambrer le dos." },
            { "Tractions", "Suspendu à la barre, montez le menton au-dessus et redescendez avec contrôle." },
        },
        {
            { "ball", "Ballon" },
            { "mat", "Tapis" },
            { "net", "Filet" },
            { "box", "Box" },
            { "medball", "Médecine-ball" },
            { "barbell", "Barre" },
            { "bench", "Banc" },
            { "dumbbells", "Haltères" },
            { "bar", "Barre de traction" },
        } },
    { "de",
        {
            { "Hampelmänner",
                "Springen und dabei Beine und Arme gleichzeitig öffnen und schließen, in gleichmäßigem Rhythmus." },
            { "Seitliche Schritte", "Schnelle Seitschritte in Abwehrhaltung, ohne die Füße zu überkreuzen." },
            { "Kniehebelauf", "Auf der Stelle laufen und die Knie bis auf Hüfthöhe anheben." },
            { "Armkreisen", "Große Kreise mit den Armen, vorwärts und rückwärts, um die Schultern aufzuwärmen." },
            { "Lockeres Einlaufen", "In lockerem Tempo laufen, um die Körpertemperatur allmählich zu erhöhen." },
            { "Dehnung der Beinrückseite",
                "Im Sitzen mit einem gestreckten Bein die Brust zum Fuß führen, ohne zu wippen." },
            { "Dehnung des Oberschenkels vorn",
                "Im Stehen die Ferse zum Gesäß ziehen und die Hüfte vorn halten. Dann das Bein wechseln." },
            { "Schulterdehnung",
                "Einen gestreckten Arm vor der Brust kreuzen und mit dem anderen halten. Dann den Arm wechseln." },
            { "Dehnung des Hüftbeugers",
                "Im Ausfallschritt mit dem hinteren Knie am Boden die Hüfte nach vorn schieben." },
            { "Baggern zu zweit",
                "Baggern mit geschlossenen Unterarmen zu einem Partner: Füße breit, Ball vor dem Körper." },
            { "Zuspiel (Pritschen)",
                "Den Ball über der Stirn mit den Händen im Dreieck spielen und mit den Beinen nachdrücken." },
            { "Aufschlag", "Serie von Aufschlägen hinter der Grundlinie, gezielt auf bestimmte Zonen des Feldes." },
            { "Anlauf und Angriffsschlag",
                "Anlauf mit drei oder vier Schritten, beidbeiniger Absprung und Schlag über dem Netz." },
            { "Block: Fußarbeit", "Seitschritte entlang des Netzes und Absprung mit den Händen über der Netzkante." },
            { "Tiefe Feldabwehr", "Abwehr harter Bälle: tiefe Position, Arme nach vorn, stabile Spielfläche." },
            { "Kniebeugesprünge", "Aus der tiefen Hocke explosiv nach oben springen und weich landen." },
            { "Unterarmstütz", "Auf Unterarmen und Zehenspitzen stützen, Körper in einer Linie, Rumpf angespannt." },
            { "Burpees", "Aus dem Stand in die Liegestützposition gehen, dann mit einem Sprung wieder hochkommen." },
            { "Ausfallschritte",
                "Einen Schritt nach vorn machen und das hintere Knie Richtung Boden senken, Oberkörper aufrecht. Beine "
                "abwechseln." },
            { "Boxsprünge", "Beidbeinig auf die Box springen und kontrolliert heruntersteigen." },
            { "Russian Twist",
                "Im Sitzen mit zurückgelehntem Oberkörper den Rumpf mit dem Ball von Seite zu Seite drehen." },
            { "Kniebeuge mit Langhantel",
                "Stange auf den Schultern: mit neutralem Rücken absenken und über die Fersen hochdrücken." },
            { "Bankdrücken", "Im Liegen die Stange zur Brust senken und drücken, bis die Arme gestreckt sind." },
            { "Rumänisches Kreuzheben",
                "Stange nah an den Beinen: die Hüfte mit leicht gebeugten Knien und geradem Rücken nach hinten "
                "schieben." },
            { "Schulterdrücken mit Kurzhanteln",
                "Die Kurzhanteln über den Kopf drücken, ohne ins Hohlkreuz zu gehen." },
            { "Klimmzüge", "An der Stange hängend das Kinn über die Stange ziehen und kontrolliert absenken." },
        },
        {
            { "ball", "Ball" },
            { "mat", "Matte" },
            { "net", "Netz" },
            { "box", "Sprungbox" },
            { "medball", "Medizinball" },
            { "barbell", "Langhantel" },
            { "bench", "Bank" },
            { "dumbbells", "Kurzhanteln" },
            { "bar", "Klimmzugstange" },
        } },
    { "pl",
        {
            { "Pajacyki", "Skacz, jednocześnie rozkładając i składając nogi oraz ręce, w równym rytmie." },
            { "Przemieszczenia boczne", "Szybkie kroki dostawne w pozycji obronnej, bez krzyżowania stóp." },
            { "Bieg z wysokim unoszeniem kolan", "Bieg w miejscu z unoszeniem kolan do wysokości bioder." },
            { "Krążenia ramion", "Szerokie krążenia ramion w przód i w tył, aby rozgrzać barki." },
            { "Lekki bieg", "Bieg w spokojnym tempie, aby stopniowo podnieść temperaturę ciała." },
            { "Rozciąganie tylnej części uda",
                "W siadzie z wyprostowaną nogą sięgnij klatką piersiową w stronę stopy, bez sprężynowania." },
            { "Rozciąganie mięśnia czworogłowego",
                "Stojąc, przyciągnij piętę do pośladka, trzymając biodra wysunięte do przodu. Potem zmień nogę." },
            { "Rozciąganie barków",
                "Przełóż wyprostowaną rękę przed klatką piersiową i przytrzymaj ją drugą. Potem zmień rękę." },
            { "Rozciąganie zginaczy bioder", "W wykroku z tylnym kolanem na podłodze wypchnij biodra do przodu." },
            { "Odbicie sposobem dolnym w parach",
                "Odbicie złączonymi przedramionami do partnera: stopy szeroko, piłka przed ciałem." },
            { "Wystawienie piłki", "Odbij piłkę nad czołem dłońmi ułożonymi w trójkąt, pomagając sobie nogami." },
            { "Zagrywka", "Seria zagrywek zza linii końcowej, z celowaniem w wybrane strefy boiska." },
            { "Rozbieg i atak", "Rozbieg na trzy lub cztery kroki, odbicie obunóż i uderzenie nad siatką." },
            { "Blok: praca nóg", "Kroki dostawne wzdłuż siatki i wyskok z dłońmi nad taśmą." },
            { "Obrona nisko", "Obrona mocnych piłek: niska pozycja, ręce z przodu, stabilna platforma." },
            { "Przysiady z wyskokiem", "Z głębokiego przysiadu wykonaj dynamiczny wyskok w górę i wyląduj miękko." },
            { "Deska", "Podpór na przedramionach i palcach stóp, ciało w linii prostej, brzuch napięty." },
            { "Burpees", "Z pozycji stojącej zejdź do podporu jak do pompki, a następnie wróć do góry z wyskokiem." },
            { "Wykroki",
                "Zrób krok w przód i opuść tylne kolano w stronę podłogi, tułów wyprostowany. Zmieniaj nogi." },
            { "Wskoki na skrzynię", "Wskocz obunóż na skrzynię i zejdź w kontrolowany sposób." },
            { "Russian twist", "W siadzie z tułowiem odchylonym do tyłu obracaj się z boku na bok, trzymając piłkę." },
            { "Przysiad ze sztangą",
                "Sztanga na barkach: zejdź w dół z neutralnymi plecami i wstań, odpychając się piętami." },
            { "Wyciskanie na ławce", "Leżąc, opuść sztangę do klatki piersiowej i wypchnij ją do wyprostu ramion." },
            { "Martwy ciąg rumuński",
                "Sztanga blisko nóg: cofnij biodra przy lekko ugiętych kolanach i prostych plecach." },
            { "Wyciskanie hantli nad głowę", "Wypchnij hantle nad głowę bez wyginania pleców." },
            { "Podciąganie na drążku",
                "Wisząc na drążku, podciągnij brodę nad drążek i opuść się w kontrolowany sposób." },
        },
        {
            { "ball", "Piłka" },
            { "mat", "Mata" },
            { "net", "Siatka" },
            { "box", "Skrzynia" },
            { "medball", "Piłka lekarska" },
            { "barbell", "Sztanga" },
            { "bench", "Ławka" },
            { "dumbbells", "Hantle" },
            { "bar", "Drążek" },
        } },
    { "tr",
        {
            { "Açılıp kapanarak zıplama", "Bacakları ve kolları aynı anda açıp kapatarak sabit bir ritimde zıpla." },
            { "Yana kayma adımları", "Savunma duruşunda, ayakları çaprazlamadan hızlı yan adımlar at." },
            { "Yüksek diz koşusu", "Dizleri kalça hizasına kaldırarak yerinde koş." },
            { "Kol çevirme", "Omuzları ısıtmak için kollarla öne ve geriye geniş daireler çiz." },
            { "Hafif tempo koşu", "Vücut ısısını yavaş yavaş artırmak için rahat bir tempoda koş." },
            { "Arka bacak esnetme", "Bir bacağın düz şekilde otur ve yaylanmadan göğsünü ayağına doğru uzat." },
            { "Ön bacak esnetme", "Ayakta, kalçayı önde tutarak topuğunu kalçana getir. Sonra bacak değiştir." },
            { "Omuz esnetme", "Düz bir kolunu göğsünün önünden geçir ve diğer kolunla tut. Sonra kol değiştir." },
            { "Kalça fleksörü esnetme", "Arka diz yerde olacak şekilde hamle pozisyonunda kalçanı öne it." },
            { "Çiftli manşet", "Birleşik ön kollarla partnerine pas ver: ayaklar açık, top vücudun önünde." },
            { "Pas çekme", "Eller üçgen şeklinde, topu alnının üzerinde karşıla ve bacaklarınla iterek pasla." },
            { "Servis", "Dip çizginin gerisinden, sahanın belirli bölgelerini hedefleyerek seri servis at." },
            { "Hücum adımları ve smaç",
                "Üç ya da dört adımlık hücum koşusu, çift ayakla sıçrama ve filenin üzerinden vuruş." },
            { "Blok: ayak çalışması",
                "File boyunca yan adımlar ve ellerin file bandının üzerine çıktığı bir sıçrama." },
            { "Alçak savunma", "Sert toplara karşı savunma: alçak duruş, kollar önde, sabit platform." },
            { "Çömelip zıplama", "Derin çömelme pozisyonundan patlayıcı şekilde yukarı zıpla ve yumuşak iniş yap." },
            { "Plank", "Ön kollar ve ayak uçları üzerinde dur, vücut düz bir çizgide, karın sıkı." },
            { "Burpee", "Ayaktayken şınav pozisyonuna in, sonra bir sıçrayışla tekrar kalk." },
            { "Hamle", "Öne adım at ve arka dizini yere doğru indir, gövde dik. Bacakları sırayla değiştir." },
            { "Kutuya zıplama", "Çift ayakla kutunun üzerine zıpla ve kontrollü şekilde in." },
            { "Russian twist", "Gövden geriye eğik şekilde otur ve topu tutarak bir yandan diğerine dön." },
            { "Halterle squat", "Bar omuzlarda: sırt nötr şekilde in ve topuklarından iterek kalk." },
            { "Bench press", "Sırtüstü yatarken barı göğsüne indir ve kolların düzleşene kadar it." },
            { "Romen deadlift", "Bar bacaklara yakın: dizler hafif bükülü ve sırt düz şekilde kalçanı geriye it." },
            { "Dambılla omuz press", "Belini çukurlaştırmadan dambılları başının üzerine it." },
            { "Barfiks", "Bara asılıyken çeneni barın üzerine çek ve kontrollü şekilde in." },
        },
        {
            { "ball", "Top" },
            { "mat", "Mat" },
            { "net", "File" },
            { "box", "Sıçrama kutusu" },
            { "medball", "Sağlık topu" },
            { "barbell", "Halter" },
            { "bench", "Bench" },
            { "dumbbells", "Dambıllar" },
            { "bar", "Barfiks çubuğu" },
        } },
    { "ja",
        {
            { "ジャンピングジャック", "一定のリズムで、脚と腕を同時に開いたり閉じたりしながらジャンプします。" },
            { "サイドステップ", "守備の構えで、足を交差させずに素早く横へ移動します。" },
            { "ハイニー", "その場で、膝を腰の高さまで上げて走ります。" },
            { "腕回し", "肩を温めるため、腕を前後に大きく回します。" },
            { "軽いジョギング", "体温を徐々に上げるため、楽なペースでジョギングします。" },
            { "ハムストリングのストレッチ", "座って片脚を伸ばし、反動をつけずに胸をつま先の方へ近づけます。" },
            { "太もも前のストレッチ",
                "立ったまま、骨盤を前に保ってかかとをお尻に引き寄せます。その後、脚を替えます。" },
            { "肩のストレッチ", "伸ばした片腕を胸の前に回し、もう一方の腕で押さえます。その後、腕を替えます。" },
            { "股関節前面のストレッチ", "後ろ膝を床につけたランジの姿勢で、骨盤を前に押し出します。" },
            { "ペアでのアンダーハンドパス", "両前腕をそろえてパートナーにパスします。足は広く、ボールは体の前で。" },
            { "オーバーハンドパス", "両手で三角形を作り、額の上でボールをとらえ、脚で押し上げてトスします。" },
            { "サーブ", "エンドラインの後ろから、コートの決まったゾーンを狙ってサーブを続けます。" },
            { "助走とスパイク", "3〜4歩の助走から両足で踏み切り、ネットより高い位置でボールを打ちます。" },
            { "ブロックのステップ", "ネット沿いにサイドステップで移動し、手を白帯より上に出してジャンプします。" },
            { "低い姿勢のレシーブ", "強打に対する守備：低い姿勢、腕は前、安定した面を作ります。" },
            { "スクワットジャンプ", "深くしゃがんだ姿勢から爆発的に真上へ跳び、柔らかく着地します。" },
            { "プランク", "前腕とつま先で体を支え、体を一直線に保ち、腹筋を締めます。" },
            { "バーピー", "立った姿勢から腕立て伏せの姿勢になり、ジャンプして立ち上がります。" },
            { "ランジ", "一歩前に踏み出し、上体を起こしたまま後ろ膝を床に近づけます。脚を交互に行います。" },
            { "ボックスジャンプ", "両足でボックスに跳び乗り、コントロールしながら降ります。" },
            { "ロシアンツイスト", "上体を後ろに傾けて座り、ボールを持って左右にひねります。" },
            { "バーベルスクワット", "バーを肩にのせ、背中をまっすぐ保ってしゃがみ、かかとで押して立ち上がります。" },
            { "ベンチプレス", "仰向けになり、バーを胸まで下ろし、腕が伸びるまで押し上げます。" },
            { "ルーマニアンデッドリフト",
                "バーを脚に近づけ、膝を軽く曲げて背中をまっすぐ保ったまま、お尻を後ろに引きます。" },
            { "ダンベルショルダープレス", "背中を反らさずに、ダンベルを頭上に押し上げます。" },
            { "懸垂", "バーにぶら下がり、あごがバーを越えるまで体を引き上げ、コントロールしながら下ろします。" },
        },
        {
            { "ball", "ボール" },
            { "mat", "マット" },
            { "net", "ネット" },
            { "box", "ジャンプボックス" },
            { "medball", "メディシンボール" },
            { "barbell", "バーベル" },
            { "bench", "ベンチ" },
            { "dumbbells", "ダンベル" },
            { "bar", "懸垂バー" },
        } },
};

// Finds the entry for a language code, with English for a code that has none. The result refers to
// a constant with static storage, so callers may keep the reference for as long as the program
// runs. Passing "fr" gives the French entry, passing "pt" the English one.
const StarterLanguage& languageFor(const QString& code)
{
    // Remembered on the way through, so the fallback needs no second search and does not depend on
    // where English stands in the table.
    const StarterLanguage* english = nullptr;
    for (const StarterLanguage& l : kLanguages) {
        // Tested before the fallback is noted, so an exact match ends the search at once; for
        // "it", the first entry, english is still null at that point and is not used.
        if (code == QLatin1String(l.code))
            return l;
        if (qstrcmp(l.code, "en") == 0)
            english = &l;
    }
    // Reached only after the whole table has been passed without a match. The dereference relies
    // on an entry with the code "en" being in the table, so that entry must not be removed or
    // given another code.
    return *english;
}

// Translates a material key by a linear search, which is enough for nine entries. "dumbbells"
// gives "Manubri" in Italian and "Kurzhanteln" in German. The caller has to skip null keys, as
// starterExercises() does.
QString materialName(const StarterLanguage& language, const char* key)
{
    for (const MaterialName& m : language.materials) {
        // Compares the characters; == on two const char pointers would compare addresses, and
        // equal literals need not share one.
        if (qstrcmp(m.key, key) == 0)
            return QString::fromUtf8(m.name);
    }
    // A key missing from the language's list is shown as it stands, so the exercise still names
    // its material, if untranslated.
    return QString::fromUtf8(key);
}

// The form in which two names count as the same: without surrounding white space and in lower
// case. " Box Jumps " and "box jumps" both become "box jumps", whereas a second space between the
// words still makes a different name. Both sides of the comparison in starterToAdd() have to go
// through it, or a difference in capitals would let a duplicate in.
QString comparableName(const QString& name)
{
    // QString::toLower does not depend on the system's locale, so a name compares the same way on
    // each machine.
    return name.trimmed().toLower();
}

} // namespace

// Gives the whole starter list in one language, in the rows' order, without looking at what a
// catalog already holds. Each call builds a new list of 26 items that the caller owns. Ids,
// categories and figures are the same whatever the language; name, description and material change
// with it.
QList<ExerciseCatalogItem> starterExercises(const QString& languageCode)
{
    const StarterLanguage& language = languageFor(languageCode);
    QList<ExerciseCatalogItem> items;
    // Allocates once for the known number of items; the cast turns the unsigned result of
    // std::size into the signed type QList takes.
    items.reserve(qsizetype(std::size(kRows)));
    // Counts by index because the same i is needed for kRows and for the language's texts. The
    // bound comes from kRows, so the texts have to be at least as long.
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const StarterRow& row = kRows[i];
        ExerciseCatalogItem item;
        // The id does not contain the language: lunges gives "starter_lunges" in all of them. An
        // item added in Italian is thus recognised by starterToAdd() when the list is asked for in
        // English, though the name differs.
        item.id = QStringLiteral("starter_") + QLatin1String(row.key);
        // The texts hold accented letters and Japanese, so they are decoded as UTF-8; reading them
        // as Latin-1, as the key is, would garble them.
        item.name = QString::fromUtf8(language.texts[i].name);
        item.description = QString::fromUtf8(language.texts[i].description);
        item.category = QString::fromUtf8(row.phase);
        // Declared inside the loop so that each exercise starts with an empty list; otherwise the
        // materials of earlier rows would pile up.
        QStringList materials;
        for (const char* key : row.materials) {
            // Skipping unused slots keeps null keys out of materialName() and stray separators out
            // of the joined text.
            if (key)
                materials << materialName(language, key);
        }
        // Leaves the field as the item was created when a row needs nothing, as for burpees.
        // bench_press in Italian becomes "Bilanciere, Panca", and plank, with one material,
        // "Tappetino" without a separator.
        if (!materials.isEmpty())
            item.material = materials.join(QStringLiteral(", "));
        // The optional is copied as it is, so an exercise counted in reps has no duration in the
        // item either, and no 0 that could pass for a real value.
        item.durationSec = row.durationSec;
        item.sets = row.sets;
        item.reps = row.reps;
        item.rest = row.rest;
        item.rpe = row.rpe;
        // Moved and not copied, as the item is not read again; the next round starts with a fresh
        // one.
        items.append(std::move(item));
    }
    return items;
}

// Gives the starter exercises that the catalog does not have yet, still in the rows' order. An
// exercise is left out when its id or its name in the requested language is there already. In
// English, an empty catalog gets all 26 offered; one that holds only an exercise of the user's own
// called " PLANK " gets the 25 others. The catalog itself is not changed, so adding the result is
// left to the caller.
QList<ExerciseCatalogItem> starterToAdd(const QString& languageCode, const QList<ExerciseCatalogItem>& catalog)
{
    // Both sets are filled before the loop over the starters, so each check is a hash lookup and
    // not another walk through the catalog.
    QSet<QString> ids;
    QSet<QString> names;
    for (const ExerciseCatalogItem& item : catalog) {
        // Catches a starter added earlier even if it has since been renamed or was added in
        // another language.
        ids.insert(item.id);
        // Catches an exercise with another id but the same name. Names are compared as the catalog
        // words them, so a user's own "Affondi" keeps out lunges in Italian but not in English,
        // where the starter is called "Lunges".
        names.insert(comparableName(item.name));
    }
    QList<ExerciseCatalogItem> offered;
    // The list is a temporary that lives until the loop ends and is used nowhere else, so its
    // items are taken by non-const reference and can be moved out.
    for (ExerciseCatalogItem& item : starterExercises(languageCode)) {
        // One match is enough to leave the item out. Starters are not compared with each other, as
        // neither set grows during the loop. The test reads the item before append moves it away;
        // after that its contents must not be relied on.
        if (!ids.contains(item.id) && !names.contains(comparableName(item.name)))
            offered.append(std::move(item));
    }
    return offered;
}
