<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>zendrow::ui::EngineReasons</name>
    <message>
        <source>cannot open: %1</source>
        <translation>kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>cannot read: %1</source>
        <translation>kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine reguläre Datei</translation>
    </message>
    <message>
        <source>cannot read the source file: %1</source>
        <translation>die Quelldatei kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>the source file became shorter while it was read</source>
        <translation>die Quelldatei wurde beim Lesen kürzer</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is the source file itself</source>
        <translation>„%1“ ist die Quelldatei selbst</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is one of the files being converted</source>
        <translation>„%1“ ist eine der Dateien, die konvertiert werden</translation>
    </message>
    <message>
        <source>cannot move &quot;%1&quot; aside to &quot;%2&quot;: %3</source>
        <translation>„%1“ kann nicht nach „%2“ beiseitegelegt werden: %3</translation>
    </message>
    <message>
        <source>cannot create &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>cannot create a file in &quot;%1&quot;: %2</source>
        <translation>in „%1“ kann keine Datei angelegt werden: %2</translation>
    </message>
    <message>
        <source>cannot write &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>no free name is left after &quot;%1&quot;</source>
        <translation>nach „%1“ ist kein freier Name mehr übrig</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>gestoppt</translation>
    </message>
    <message>
        <source>no destination folder is given</source>
        <translation>kein Zielordner angegeben</translation>
    </message>
    <message>
        <source>No destination folder is given.</source>
        <translation>Es ist kein Zielordner angegeben.</translation>
    </message>
    <message>
        <source>The destination folder &quot;%1&quot; does not exist.</source>
        <translation>Der Zielordner „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>unpacked size over the limit</source>
        <translation>entpackte Größe über der Grenze</translation>
    </message>
    <message>
        <source>nested more than 4 archives deep</source>
        <translation>mehr als 4 Archive tief verschachtelt</translation>
    </message>
    <message>
        <source>encrypted</source>
        <translation>verschlüsselt</translation>
    </message>
    <message>
        <source>memory needed to unpack over the limit</source>
        <translation>zum Entpacken nötiger Speicher über der Grenze</translation>
    </message>
</context>
<context>
    <name>zendrow::ui::ErrorDisplay</name>
    <message>
        <source>An unexpected error occurred</source>
        <translation>Ein unerwarteter Fehler ist aufgetreten</translation>
    </message>
</context>
<context>
    <name>zendrow::ui::FileList</name>
    <message>
        <source>The folder or file &quot;%1&quot; does not exist.</source>
        <translation>Der Ordner oder die Datei „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>Cannot read the folder &quot;%1&quot;: %2</source>
        <translation>Der Ordner „%1“ kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>zendrow::ui::FolderDialog</name>
    <message>
        <source>Select Directory</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a folder.</source>
        <translation>„%1“ ist kein Ordner.</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>The specified directory does not exist. Create it?</source>
        <translation>Der angegebene Ordner existiert nicht. Soll er angelegt werden?</translation>
    </message>
    <message>
        <source>Cannot create the folder &quot;%1&quot;: %2</source>
        <translation>Der Ordner „%1“ kann nicht angelegt werden: %2</translation>
    </message>
</context>
<context>
    <name>zendrow::ui::MainWindow</name>
    <message>
        <source>Source Folder:</source>
        <translation>Quellordner:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Destination Folder:</source>
        <translation>Zielordner:</translation>
    </message>
    <message>
        <source> File names </source>
        <extracomment>The spaces around the caption are kept on purpose: the caption has always been padded so.</extracomment>
        <translation> Dateinamen </translation>
    </message>
    <message>
        <source>Original</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>From source files</source>
        <translation>Nach Quelldateien</translation>
    </message>
    <message>
        <source> Search </source>
        <extracomment>Padded like &quot; File names &quot;, which it stands under.</extracomment>
        <translation> Suche </translation>
    </message>
    <message>
        <source>File start</source>
        <translation>Dateianfang</translation>
    </message>
    <message>
        <source>Whole file</source>
        <translation>Ganze Datei</translation>
    </message>
    <message>
        <source>Every module anywhere in each file, also inside the archives in it: %1.</source>
        <translation>Jedes Modul an beliebiger Stelle jeder Datei, auch in den Archiven darin: %1.</translation>
    </message>
    <message>
        <source>Archive password</source>
        <translation>Archivpasswort</translation>
    </message>
    <message>
        <source>Opens encrypted zip members and Allegro packfiles in the whole-file search. Leave it empty when there are none.</source>
        <translation>Öffnet bei der Suche in ganzen Dateien verschlüsselte Zip-Einträge und Allegro-Packdateien. Leer lassen, wenn es keine gibt.</translation>
    </message>
    <message>
        <source>Convert</source>
        <translation>Konvertieren</translation>
    </message>
    <message>
        <source>Modules...</source>
        <translation>Module...</translation>
    </message>
    <message>
        <source>Lists the modules in the selected files, to preview and extract them one by one (Ctrl+M)</source>
        <translation>Listet die Module der ausgewählten Dateien auf, um sie einzeln anzuhören und zu extrahieren (Strg+M)</translation>
    </message>
    <message>
        <source>About Zendrow</source>
        <translation>Über Zendrow</translation>
    </message>
    <message>
        <source>Source Folder</source>
        <translation>Quellordner</translation>
    </message>
    <message>
        <source>Browse for the source folder</source>
        <translation>Quellordner auswählen</translation>
    </message>
    <message>
        <source>Source files</source>
        <translation>Quelldateien</translation>
    </message>
    <message>
        <source>Destination Folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>Browse for the destination folder</source>
        <translation>Zielordner auswählen</translation>
    </message>
    <message>
        <source>File names</source>
        <translation>Dateinamen</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suche</translation>
    </message>
    <message>
        <source>Stop the conversion</source>
        <translation>Konvertierung stoppen</translation>
    </message>
    <message>
        <source>Modules</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>Fortschritt der Konvertierung</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Reading the folder...</source>
        <translation>Ordner wird gelesen...</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) selected</source>
        <translation>
            <numerusform>%n Datei ausgewählt</numerusform>
            <numerusform>%n Dateien ausgewählt</numerusform>
        </translation>
    </message>
    <message>
        <source>Selected: %1</source>
        <translation>Gewählt: %1</translation>
    </message>
    <message>
        <source>Converted: %1</source>
        <translation>Fertig: %1</translation>
    </message>
    <message>
        <source>Skipped: %1</source>
        <translation>Übersprungen: %1</translation>
    </message>
    <message>
        <source>Pulls tracker music modules out of game container files.</source>
        <translation>Holt Tracker-Musikmodule aus den Containerdateien von Spielen.</translation>
    </message>
    <message>
        <source>Free software under the %1 licence.</source>
        <translation>Freie Software unter der %1-Lizenz.</translation>
    </message>
    <message>
        <source>Built with %1.</source>
        <translation>Erstellt mit %1.</translation>
    </message>
</context>
<context>
    <name>zendrow::ui::ModulePreview</name>
    <message>
        <source>No audio output</source>
        <translation>Keine Audioausgabe</translation>
    </message>
    <message>
        <source>No audio output: the system offers none (is a sound server running?)</source>
        <translation>Keine Audioausgabe: Das System bietet keine an (läuft ein Soundserver?)</translation>
    </message>
    <message>
        <source>No audio output: %1 takes neither float nor 16-bit stereo</source>
        <translation>Keine Audioausgabe: %1 nimmt weder Float- noch 16-Bit-Stereo an</translation>
    </message>
    <message>
        <source>The audio output went away</source>
        <translation>Die Audioausgabe ist verschwunden</translation>
    </message>
    <message>
        <source>The audio output cannot be opened</source>
        <translation>Die Audioausgabe kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>The audio output failed</source>
        <translation>Die Audioausgabe ist ausgefallen</translation>
    </message>
</context>
<context>
    <name>zendrow::ui::ModuleTableModel</name>
    <message>
        <source>failed: %1</source>
        <translation>fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>written: %1</source>
        <translation>geschrieben: %1</translation>
    </message>
    <message>
        <source>truncated (%1 bytes missing)</source>
        <translation>abgeschnitten (%1 Bytes fehlen)</translation>
    </message>
    <message>
        <source>, not playable</source>
        <translation>, nicht abspielbar</translation>
    </message>
    <message>
        <source>not playable: %1</source>
        <translation>nicht abspielbar: %1</translation>
    </message>
    <message>
        <source>whole</source>
        <translation>vollständig</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>%1 (playing)</source>
        <translation>%1 (wird abgespielt)</translation>
    </message>
</context>
<context>
    <name>zendrow::ui::ModulesWindow</name>
    <message>
        <source>Modules - Ombrix Zendrow</source>
        <translation>Module - Ombrix Zendrow</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Lists the modules in the files selected in the main window, writing nothing</source>
        <translation>Listet die Module der im Hauptfenster ausgewählten Dateien auf, ohne etwas zu schreiben</translation>
    </message>
    <message>
        <source>Extract</source>
        <translation>Extrahieren</translation>
    </message>
    <message>
        <source>Writes the chosen modules (all of them when none is chosen) to the destination folder (Enter)</source>
        <translation>Schreibt die gewählten Module (alle, wenn keines gewählt ist) in den Zielordner (Eingabetaste)</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Filter by source or title</source>
        <translation>Nach Quelle oder Titel filtern</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Find the modules</source>
        <translation>Module suchen</translation>
    </message>
    <message>
        <source>Extract the chosen modules</source>
        <translation>Gewählte Module extrahieren</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Modules</source>
        <translation>Module</translation>
    </message>
    <message>
        <source>The selected module&apos;s container</source>
        <translation>Container des ausgewählten Moduls</translation>
    </message>
    <message>
        <source>Play the current module</source>
        <translation>Aktuelles Modul abspielen</translation>
    </message>
    <message>
        <source>Select the files to look in, in the main window.</source>
        <translation>Wählen Sie im Hauptfenster die zu durchsuchenden Dateien aus.</translation>
    </message>
    <message>
        <source>There is nothing to extract: Find the modules first.</source>
        <translation>Nichts zu extrahieren: Suchen Sie zuerst die Module.</translation>
    </message>
    <message>
        <source>Stopped. %1</source>
        <translation>Gestoppt. %1</translation>
    </message>
    <message numerus="yes">
        <source>%n row(s)</source>
        <translation>
            <numerusform>%n Zeile</numerusform>
            <numerusform>%n Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n row(s)</source>
        <translation>
            <numerusform>%1 von %n Zeile</numerusform>
            <numerusform>%1 von %n Zeilen</numerusform>
        </translation>
    </message>
    <message>
        <source>, writing...</source>
        <translation>, wird geschrieben...</translation>
    </message>
    <message>
        <source>, looking at the modules...</source>
        <translation>, Module werden untersucht...</translation>
    </message>
    <message>
        <source>, finding...</source>
        <translation>, wird gesucht...</translation>
    </message>
    <message>
        <source>Plays the current module, or stops it (Space, or a double-click)</source>
        <translation>Spielt das aktuelle Modul ab oder stoppt es (Leertaste oder Doppelklick)</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>Cannot play: %1</source>
        <translation>Abspielen nicht möglich: %1</translation>
    </message>
    <message>
        <source>Where the module plays: drag it, or use the arrow keys, to go elsewhere</source>
        <translation>Wo das Modul spielt: ziehen oder mit den Pfeiltasten an eine andere Stelle springen</translation>
    </message>
    <message>
        <source>Position in the module</source>
        <translation>Position im Modul</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Stop playing</source>
        <translation>Abspielen stoppen</translation>
    </message>
    <message>
        <source>Playing &quot;%1&quot;</source>
        <translation>Spielt „%1“</translation>
    </message>
    <message>
        <source>Position: nothing plays</source>
        <translation>Position: nichts wird abgespielt</translation>
    </message>
    <message>
        <source>Position: %1 of %2</source>
        <translation>Position: %1 von %2</translation>
    </message>
</context>
<context>
    <name>zendrow::ui::QtDialogs</name>
    <message>
        <source>Conversion complete!</source>
        <translation>Konvertierung abgeschlossen!</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
</context>
<context>
    <name>zendrow::ui::RunDisplay</name>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
</context>
<context>
    <name>zendrow::ui::RunSummary</name>
    <message numerus="yes">
        <source>%n module(s) found,</source>
        <translation>
            <numerusform>%n Modul gefunden,</numerusform>
            <numerusform>%n Module gefunden,</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) converted succesfully,</source>
        <extracomment>&quot;succesfully&quot; is spelled as the program has always shown it.</extracomment>
        <translation>
            <numerusform>%n Datei erfolgreich konvertiert,</numerusform>
            <numerusform>%n Dateien erfolgreich konvertiert,</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) skipped.</source>
        <translation>
            <numerusform>%n Datei übersprungen.</numerusform>
            <numerusform>%n Dateien übersprungen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n module(s) truncated.</source>
        <translation>
            <numerusform>%n Modul abgeschnitten.</numerusform>
            <numerusform>%n Module abgeschnitten.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n module(s) not playable.</source>
        <translation>
            <numerusform>%n Modul nicht abspielbar.</numerusform>
            <numerusform>%n Module nicht abspielbar.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n archive member(s) not opened.</source>
        <translation>
            <numerusform>%n Archiveintrag nicht geöffnet.</numerusform>
            <numerusform>%n Archiveinträge nicht geöffnet.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) failed:</source>
        <translation>
            <numerusform>%n Datei fehlgeschlagen:</numerusform>
            <numerusform>%n Dateien fehlgeschlagen:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Stopped before %n file(s).</source>
        <translation>
            <numerusform>Gestoppt, %n Datei nicht bearbeitet.</numerusform>
            <numerusform>Gestoppt, %n Dateien nicht bearbeitet.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n module(s) written</source>
        <translation>
            <numerusform>%n Modul geschrieben</numerusform>
            <numerusform>%n Module geschrieben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n not written</source>
        <translation>
            <numerusform>, %n nicht geschrieben</numerusform>
            <numerusform>, %n nicht geschrieben</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>zendrow::ui::StatBar</name>
    <message>
        <source>Converted: %1</source>
        <translation>Fertig: %1</translation>
    </message>
</context>
<context>
    <name>zendrow::ui::Workspace</name>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Destination folder does not exist. Create it?</source>
        <translation>Der Zielordner existiert nicht. Soll er angelegt werden?</translation>
    </message>
    <message>
        <source>Cannot create the destination folder &quot;%1&quot;: %2</source>
        <translation>Der Zielordner „%1“ kann nicht angelegt werden: %2</translation>
    </message>
</context>
</TS>
