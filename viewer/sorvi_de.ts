<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>FiltersDb</name>
    <message>
        <source>Filter &apos;%1&apos; does not exists.</source>
        <translation>Filter &apos;%1&apos; existiert nicht.</translation>
    </message>
    <message>
        <source>Filter &apos;%1&apos; already exists.</source>
        <translation>Filter &apos;%1&apos; existiert bereits.</translation>
    </message>
    <message>
        <source>Adding failed. Internal error.</source>
        <translation>Hinzufügen fehlgeschlagen. Interner Fehler.</translation>
    </message>
    <message>
        <source>Default filter not found</source>
        <translation>Standardfilter nicht gefunden</translation>
    </message>
    <message>
        <source>Database not set</source>
        <translation>Keine Datenbank gesetzt</translation>
    </message>
</context>
<context>
    <name>LogListView</name>
    <message>
        <source>Log entries</source>
        <translation>Protokolleinträge</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
</context>
<context>
    <name>SourceError</name>
    <message>
        <source>The log &quot;%1&quot; does not fit in memory.</source>
        <translation>Das Protokoll „%1“ passt nicht in den Speicher.</translation>
    </message>
    <message>
        <source>The read was stopped.</source>
        <translation>Das Lesen wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Keine reguläre Datei</translation>
    </message>
    <message>
        <source>Error parsing log file on line %1. The line holds NUL bytes.</source>
        <translation>Fehler beim Lesen der Protokolldatei in Zeile %1. Die Zeile enthält NUL-Bytes.</translation>
    </message>
    <message>
        <source>The journal was not read to its end.</source>
        <translation>Das Journal wurde nicht bis zum Ende gelesen.</translation>
    </message>
    <message>
        <source>The journal could not be read to its end: %1.</source>
        <translation>Das Journal konnte nicht bis zum Ende gelesen werden: %1.</translation>
    </message>
    <message>
        <source>The journal &quot;%1&quot; holds %2 entries; %3 of them could be read.</source>
        <translation>Das Journal „%1“ enthält %2 Einträge; %3 davon konnten gelesen werden.</translation>
    </message>
    <message>
        <source>The journal file &quot;%1&quot; is truncated or damaged.</source>
        <translation>Die Journaldatei „%1“ ist abgeschnitten oder beschädigt.</translation>
    </message>
    <message>
        <source>Error reading file: &quot;%1&quot;.</source>
        <translation>Fehler beim Lesen der Datei: „%1“.</translation>
    </message>
    <message>
        <source>Error reading System Event Log.</source>
        <translation>Fehler beim Lesen des Systemjournals.</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>The database did not answer within %1 seconds.</source>
        <translation>Die Datenbank hat nicht innerhalb von %1 Sekunden geantwortet.</translation>
    </message>
    <message>
        <source>All %1 database connections are in use.</source>
        <translation>Alle %1 Datenbankverbindungen sind belegt.</translation>
    </message>
</context>
<context>
    <name>LogMDI</name>
    <message>
        <source>&amp;Log Entries</source>
        <translation>&amp;Protokolleinträge</translation>
    </message>
    <message>
        <source>Log Entries</source>
        <translation>Protokolleinträge</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Session</source>
        <translation>Sitzung</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Sicherheit</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Tavo Host</source>
        <translation>Tavo Host</translation>
    </message>
    <message>
        <source>Tavo</source>
        <translation>Tavo</translation>
    </message>
    <message>
        <source>Tavo Guest</source>
        <translation>Tavo Gast</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
        <source>&amp;Filter</source>
        <translation>&amp;Filter</translation>
    </message>
    <message>
        <source>&amp;Create Report</source>
        <translation>&amp;Bericht erstellen</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>&amp;Drucken</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>FEHLER</translation>
    </message>
    <message>
        <source>There are no columns visible. Change your configuration.</source>
        <translation>Es sind keine Spalten sichtbar. Ändern Sie Ihre Konfiguration.</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source> ; Event Log</source>
        <translation> ; Ereignisprotokoll</translation>
    </message>
    <message>
        <source> Read %1 sources.</source>
        <translation> %1 Quellen gelesen.</translation>
    </message>
    <message>
        <source>There was an errors during reading Tavo log source: %1.&#xd;
 Error: %1&#xd;
 Do you want to continue?</source>
        <translation>Beim Lesen der Tavo-Protokollquelle %1 ist ein Fehler aufgetreten.&#xd;
 Fehler: %1&#xd;
 Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Error connecting to database. Datasource: %1, user: %2 .
Error: %3
 Do you want to continue?</source>
        <translation>Fehler beim Verbinden mit der Datenbank. Datenquelle: %1, Benutzer: %2 .
Fehler: %3
 Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>There was an errors during reading Ordo Host log source:%1 .&#xd;
Error: %2&#xd;
 Do you want to continue?</source>
        <translation>Beim Lesen der Ordo-Host-Protokollquelle %1 ist ein Fehler aufgetreten.&#xd;
Fehler: %2&#xd;
 Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>There was an errors during reading System Event Log source.&#xd;
 Error: %1&#xd;
 Do you want to continue?</source>
        <translation>Beim Lesen des Systemereignisprotokolls ist ein Fehler aufgetreten.&#xd;
 Fehler: %1&#xd;
 Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Internal Application Error.</source>
        <translation>Interner Anwendungsfehler.</translation>
    </message>
    <message>
        <source>The print of the list does not fit in memory and was stopped.</source>
        <translation>Der Druck der Liste passt nicht in den Speicher und wurde abgebrochen.</translation>
    </message>
    <message>
        <source>PRINT ERROR</source>
        <translation>DRUCKFEHLER</translation>
    </message>
    <message>
        <source>Error opening file.</source>
        <translation>Fehler beim Öffnen der Datei.</translation>
    </message>
    <message>
        <source>Error writing file.</source>
        <translation>Fehler beim Schreiben der Datei.</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Druckvorgang</translation>
    </message>
    <message>
        <source>Measuring the columns: %1 of %2 rows</source>
        <translation>Spalten werden gemessen: %1 von %2 Zeilen</translation>
    </message>
    <message>
        <source>Printing page %1</source>
        <translation>Seite %1 wird gedruckt</translation>
    </message>
    <message>
        <source>The list does not fit in memory and was emptied.</source>
        <translation>Die Liste passt nicht in den Speicher und wurde geleert.</translation>
    </message>
    <message>
        <source>The report does not fit in memory and was stopped.</source>
        <translation>Der Bericht passt nicht in den Speicher und wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The sort does not fit in memory and was stopped.</source>
        <translation>Die Sortierung passt nicht in den Speicher und wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>Nummer</translation>
    </message>
    <message>
        <source>Partner</source>
        <translation>Partner</translation>
    </message>
    <message>
        <source>Timestamp</source>
        <translation>Zeitstempel</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Log Source</source>
        <translation>Protokollquelle</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <source>Log File</source>
        <translation>Protokolldatei</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Open Filter</source>
        <translation>Filter öffnen</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Create Raport</source>
        <translation>Bericht erstellen</translation>
    </message>
    <message>
        <source>Create Report</source>
        <translation>Bericht erstellen</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
</context>
<context>
    <name>SessionsDb</name>
    <message>
        <source>Session &apos;%1&apos; does not exists.</source>
        <translation>Sitzung &apos;%1&apos; existiert nicht.</translation>
    </message>
    <message>
        <source>Default session not found</source>
        <translation>Standardsitzung nicht gefunden</translation>
    </message>
    <message>
        <source>Adding failed. Internal error.</source>
        <translation>Hinzufügen fehlgeschlagen. Interner Fehler.</translation>
    </message>
    <message>
        <source>Database not set</source>
        <translation>Keine Datenbank gesetzt</translation>
    </message>
    <message>
        <source>No folder for the password key file (HOME is not set).</source>
        <translation>Kein Ordner für die Schlüsseldatei der Kennwörter (HOME ist nicht gesetzt).</translation>
    </message>
    <message>
        <source>The password key file cannot be read.</source>
        <translation>Die Schlüsseldatei der Kennwörter kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The password key file is missing.</source>
        <translation>Die Schlüsseldatei der Kennwörter fehlt.</translation>
    </message>
    <message>
        <source>The password key file is damaged.</source>
        <translation>Die Schlüsseldatei der Kennwörter ist beschädigt.</translation>
    </message>
    <message>
        <source>The folder of the password key file cannot be made.</source>
        <translation>Der Ordner der Schlüsseldatei der Kennwörter kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>No random bytes for a password key.</source>
        <translation>Keine Zufallsbytes für einen Kennwortschlüssel.</translation>
    </message>
    <message>
        <source>The password key file cannot be made.</source>
        <translation>Die Schlüsseldatei der Kennwörter kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The password key file cannot be written.</source>
        <translation>Die Schlüsseldatei der Kennwörter kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>No random bytes for a password.</source>
        <translation>Keine Zufallsbytes für ein Kennwort.</translation>
    </message>
    <message>
        <source>A password cannot be protected.</source>
        <translation>Ein Kennwort kann nicht geschützt werden.</translation>
    </message>
    <message>
        <source>A stored password is damaged.</source>
        <translation>Ein gespeichertes Kennwort ist beschädigt.</translation>
    </message>
    <message>
        <source>A stored password cannot be read with this user&apos;s key.</source>
        <translation>Ein gespeichertes Kennwort kann mit dem Schlüssel dieses Benutzers nicht gelesen werden.</translation>
    </message>
</context>
<context>
    <name>TELApp</name>
    <message>
        <source>Error reading configuration. &#xd;
Configuration file:</source>
        <translation>Fehler beim Lesen der Konfiguration. &#xd;
Konfigurationsdatei:</translation>
    </message>
    <message>
        <source>&#xd;
Last database error: %1.&#xd;
 Message : %2</source>
        <translation>&#xd;
Letzter Datenbankfehler: %1.&#xd;
 Meldung : %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Error initialising filter database. ERROR: %1</source>
        <translation>Fehler beim Initialisieren der Filterdatenbank. FEHLER: %1</translation>
    </message>
    <message>
        <source>Error initialising session database. ERROR: %1</source>
        <translation>Fehler beim Initialisieren der Sitzungsdatenbank. FEHLER: %1</translation>
    </message>
    <message>
        <source>The session database %1 is locked by another program. It is opened when it is next needed.</source>
        <translation>Die Sitzungsdatenbank %1 ist von einem anderen Programm gesperrt. Sie wird geöffnet, sobald sie das nächste Mal gebraucht wird.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>The file %1 is damaged. It is kept as %2, and the program uses its default copy instead.</source>
        <translation>Die Datei %1 ist beschädigt. Sie wird als %2 aufbewahrt, und das Programm verwendet stattdessen ihre Standardkopie.</translation>
    </message>
    <message>
        <source>The file %1 is damaged, and no default copy could replace it. The program goes on without it.</source>
        <translation>Die Datei %1 ist beschädigt, und keine Standardkopie konnte sie ersetzen. Das Programm arbeitet ohne sie weiter.</translation>
    </message>
    <message>
        <source>The user folder %1 could not be created.
%2: %3</source>
        <translation>Der Benutzerordner %1 konnte nicht angelegt werden.
%2: %3</translation>
    </message>
    <message>
        <source>The user folder %1 could not be created.
%2 is not a folder.</source>
        <translation>Der Benutzerordner %1 konnte nicht angelegt werden.
%2 ist kein Ordner.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Auto-load default filter.</source>
        <translation>Standardfilter automatisch laden.</translation>
    </message>
    <message>
        <source>Auto-load default session on start.</source>
        <translation>Standardsitzung beim Start automatisch laden.</translation>
    </message>
    <message>
        <source>CSV</source>
        <translation>CSV</translation>
    </message>
    <message>
        <source>CSV File</source>
        <translation>CSV-Datei</translation>
    </message>
    <message>
        <source>Character around a CSV field that holds the separator or the quote.</source>
        <translation>Zeichen um ein CSV-Feld, das das Trennzeichen oder das Anführungszeichen enthält.</translation>
    </message>
    <message>
        <source>Character between the fields of a CSV line.</source>
        <translation>Zeichen zwischen den Feldern einer CSV-Zeile.</translation>
    </message>
    <message>
        <source>Characters in one column at most.</source>
        <translation>Höchstzahl der Zeichen einer Spalte.</translation>
    </message>
    <message>
        <source>Characters in one line of the table; wider columns are narrowed to fit.</source>
        <translation>Zeichen einer Tabellenzeile; breitere Spalten werden passend verschmälert.</translation>
    </message>
    <message>
        <source>Characters that a column keeps when it is narrowed to fit the line.</source>
        <translation>Zeichen, die eine Spalte behält, wenn sie für die Zeile verschmälert wird.</translation>
    </message>
    <message>
        <source>Choose Language</source>
        <translation>Sprache wählen</translation>
    </message>
    <message>
        <source>Choose application language</source>
        <translation>Sprache der Anwendung wählen</translation>
    </message>
    <message>
        <source>Date from</source>
        <translation>Datum von</translation>
    </message>
    <message>
        <source>Date to</source>
        <translation>Datum bis</translation>
    </message>
    <message>
        <source>Day match</source>
        <translation>Treffer für den Tag</translation>
    </message>
    <message>
        <source>Default Tavo Log path</source>
        <translation>Standardpfad der Tavo-Protokolle</translation>
    </message>
    <message>
        <source>Default path to tavo log files</source>
        <translation>Standardpfad zu den Tavo-Protokolldateien</translation>
    </message>
    <message>
        <source>Draw the borders of the table.</source>
        <translation>Die Ränder der Tabelle zeichnen.</translation>
    </message>
    <message>
        <source>End every page with a form feed.</source>
        <translation>Jede Seite mit einem Seitenvorschub beenden.</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
    <message>
        <source>Field separator</source>
        <translation>Feldtrennzeichen</translation>
    </message>
    <message>
        <source>File Group</source>
        <translation>Dateigruppe</translation>
    </message>
    <message>
        <source>File Name Rule</source>
        <translation>Regel für Dateinamen</translation>
    </message>
    <message>
        <source>Filter match</source>
        <translation>Treffer für den Filter</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>Group Pattern</source>
        <translation>Gruppenmuster</translation>
    </message>
    <message>
        <source>Group directory</source>
        <translation>Gruppenverzeichnis</translation>
    </message>
    <message>
        <source>Group filter</source>
        <translation>Gruppenfilter</translation>
    </message>
    <message>
        <source>If you set value to &apos;Yes&apos; application will filter log events using internally SQLite database.</source>
        <translation>Mit dem Wert &apos;Ja&apos; filtert die Anwendung die Protokollereignisse intern mit einer SQLite-Datenbank.</translation>
    </message>
    <message>
        <source>Lines of one page of the table.</source>
        <translation>Zeilen einer Seite der Tabelle.</translation>
    </message>
    <message>
        <source>Lines per page</source>
        <translation>Zeilen pro Seite</translation>
    </message>
    <message>
        <source>Maximal column width</source>
        <translation>Maximale Spaltenbreite</translation>
    </message>
    <message>
        <source>Maximal line width</source>
        <translation>Maximale Zeilenbreite</translation>
    </message>
    <message>
        <source>Minimal column width</source>
        <translation>Minimale Spaltenbreite</translation>
    </message>
    <message>
        <source>Month match</source>
        <translation>Treffer für den Monat</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Not Older</source>
        <translation>Nicht älter</translation>
    </message>
    <message>
        <source>Print header</source>
        <translation>Kopfzeile drucken</translation>
    </message>
    <message>
        <source>Print page numbers</source>
        <translation>Seitenzahlen drucken</translation>
    </message>
    <message>
        <source>Print the column headers.</source>
        <translation>Die Spaltenköpfe drucken.</translation>
    </message>
    <message>
        <source>Print the number of every page.</source>
        <translation>Die Nummer jeder Seite drucken.</translation>
    </message>
    <message>
        <source>Quote character</source>
        <translation>Anführungszeichen</translation>
    </message>
    <message>
        <source>Regular expression pattern used to match filenames. Regular expressions syntax used here is Perl-like.  The pattern given here should define &quot;captures&quot;, which will be interpreted as &quot;filter match&quot;, &quot;year match&quot; &quot;month match&quot; and &quot;day match&quot;. The order of matches is defined by &quot;Filter match&quot;, &quot;Year match&quot;, &quot;Month match&quot; and &quot;Day match&quot; parameters.  All this information is necessary for SORVI to parse file name and extract date information from file name.</source>
        <translation>Regulärer Ausdruck, mit dem Dateinamen verglichen werden. Die Syntax ist Perl-ähnlich.  Das Muster soll &quot;Gruppen&quot; festlegen, die als &quot;Treffer für den Filter&quot;, &quot;Treffer für das Jahr&quot;, &quot;Treffer für den Monat&quot; und &quot;Treffer für den Tag&quot; gelesen werden. Ihre Reihenfolge legen die Parameter &quot;Treffer für den Filter&quot;, &quot;Treffer für das Jahr&quot;, &quot;Treffer für den Monat&quot; und &quot;Treffer für den Tag&quot; fest.  SORVI braucht diese Angaben, um den Dateinamen zu zerlegen und das Datum daraus zu lesen.</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>Report type</source>
        <translation>Berichtsart</translation>
    </message>
    <message>
        <source>Show &apos;Class&apos; Column</source>
        <translation>Spalte &apos;Klasse&apos; anzeigen</translation>
    </message>
    <message>
        <source>Show &apos;Event&apos; Column</source>
        <translation>Spalte &apos;Ereignis&apos; anzeigen</translation>
    </message>
    <message>
        <source>Show &apos;Log File&apos; Column</source>
        <translation>Spalte &apos;Protokolldatei&apos; anzeigen</translation>
    </message>
    <message>
        <source>Show &apos;Log Source&apos; Column</source>
        <translation>Spalte &apos;Protokollquelle&apos; anzeigen</translation>
    </message>
    <message>
        <source>Show &apos;Number&apos; column</source>
        <translation>Spalte &apos;Nummer&apos; anzeigen</translation>
    </message>
    <message>
        <source>Show &apos;Partner&apos; column</source>
        <translation>Spalte &apos;Partner&apos; anzeigen</translation>
    </message>
    <message>
        <source>Show &apos;Source&apos; Column</source>
        <translation>Spalte &apos;Quelle&apos; anzeigen</translation>
    </message>
    <message>
        <source>Show &apos;Timestamp&apos; Column</source>
        <translation>Spalte &apos;Zeitstempel&apos; anzeigen</translation>
    </message>
    <message>
        <source>Show borders</source>
        <translation>Ränder anzeigen</translation>
    </message>
    <message>
        <source>Show/Hide Columns</source>
        <translation>Spalten anzeigen/ausblenden</translation>
    </message>
    <message>
        <source>Specify if column &apos;Class&apos; should be visible.</source>
        <translation>Legt fest, ob die Spalte &apos;Klasse&apos; sichtbar ist.</translation>
    </message>
    <message>
        <source>Specify if column &apos;Event&apos; should be visible.</source>
        <translation>Legt fest, ob die Spalte &apos;Ereignis&apos; sichtbar ist.</translation>
    </message>
    <message>
        <source>Specify if column &apos;Log File&apos; should be visible.</source>
        <translation>Legt fest, ob die Spalte &apos;Protokolldatei&apos; sichtbar ist.</translation>
    </message>
    <message>
        <source>Specify if column &apos;Log Source&apos; should be visible.</source>
        <translation>Legt fest, ob die Spalte &apos;Protokollquelle&apos; sichtbar ist.</translation>
    </message>
    <message>
        <source>Specify if column &apos;No&apos; should be visible.</source>
        <translation>Legt fest, ob die Spalte &apos;Nr.&apos; sichtbar ist.</translation>
    </message>
    <message>
        <source>Specify if column &apos;Partner&apos; should be visible.</source>
        <translation>Legt fest, ob die Spalte &apos;Partner&apos; sichtbar ist.</translation>
    </message>
    <message>
        <source>Specify if column &apos;Source&apos; should be visible.</source>
        <translation>Legt fest, ob die Spalte &apos;Quelle&apos; sichtbar ist.</translation>
    </message>
    <message>
        <source>Specify if column &apos;Timestamp&apos; should be visible.</source>
        <translation>Legt fest, ob die Spalte &apos;Zeitstempel&apos; sichtbar ist.</translation>
    </message>
    <message>
        <source>Specify if default session should be automatically loaded after application start.</source>
        <translation>Legt fest, ob die Standardsitzung nach dem Start der Anwendung automatisch geladen wird.</translation>
    </message>
    <message>
        <source>Specify if every opened session should be filtered by filter marked as default</source>
        <translation>Legt fest, ob jede geöffnete Sitzung mit dem als Standard markierten Filter gefiltert wird</translation>
    </message>
    <message>
        <source>Split the table into pages; without pages there are no form feeds and no page numbers.</source>
        <translation>Die Tabelle in Seiten teilen; ohne Seiten gibt es weder Seitenvorschübe noch Seitenzahlen.</translation>
    </message>
    <message>
        <source>Text Table</source>
        <translation>Texttabelle</translation>
    </message>
    <message>
        <source>Text table</source>
        <translation>Texttabelle</translation>
    </message>
    <message>
        <source>This parameter specifies which of the matches defined in
&quot;Group Pattern&quot; parameter defines the part of file name, which is
interpreted as day specification.</source>
        <translation>Dieser Parameter legt fest, welcher der im Parameter
&quot;Gruppenmuster&quot; festgelegten Treffer den Teil des Dateinamens bildet, der
als Tag gelesen wird.</translation>
    </message>
    <message>
        <source>This parameter specifies which of the matches defined in
&quot;Group Pattern&quot; parameter defines the part of file name, which is
interpreted as month specification.</source>
        <translation>Dieser Parameter legt fest, welcher der im Parameter
&quot;Gruppenmuster&quot; festgelegten Treffer den Teil des Dateinamens bildet, der
als Monat gelesen wird.</translation>
    </message>
    <message>
        <source>This parameter specifies which of the matches defined in
&quot;Group Pattern&quot; parameter defines the part of file name, which is
interpreted as year specification.</source>
        <translation>Dieser Parameter legt fest, welcher der im Parameter
&quot;Gruppenmuster&quot; festgelegten Treffer den Teil des Dateinamens bildet, der
als Jahr gelesen wird.</translation>
    </message>
    <message>
        <source>This parameter specifies which of the matches defined in
&quot;Group Pattern&quot; parameter defines the part of file name, which is
matched against &quot;Filter&quot; field of SORVI &quot;File Group Selection&quot; dialog.</source>
        <translation>Dieser Parameter legt fest, welcher der im Parameter
&quot;Gruppenmuster&quot; festgelegten Treffer den Teil des Dateinamens bildet, der
mit dem Feld &quot;Filter&quot; des SORVI-Dialogs &quot;Dateigruppe auswählen&quot; verglichen wird.</translation>
    </message>
    <message>
        <source>Use SQLite database</source>
        <translation>SQLite-Datenbank verwenden</translation>
    </message>
    <message>
        <source>Use form feed</source>
        <translation>Seitenvorschub verwenden</translation>
    </message>
    <message>
        <source>Use pages</source>
        <translation>Seiten verwenden</translation>
    </message>
    <message>
        <source>Write the report as a CSV file or as a text table.</source>
        <translation>Den Bericht als CSV-Datei oder als Texttabelle schreiben.</translation>
    </message>
    <message>
        <source>Year match</source>
        <translation>Treffer für das Jahr</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
</context>
<context>
    <name>TelSettingsUI</name>
    <message>
        <source>SORVI Settings</source>
        <translation>SORVI-Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Alt+C</source>
        <translation>Alt+S</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>TelSettingsDlg</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Language will be changed after next application start</source>
        <translation>Die Sprache wird beim nächsten Start der Anwendung gewechselt</translation>
    </message>
</context>
<context>
    <name>ConnectDlg</name>
    <message>
        <source>The stored password cannot be read</source>
        <translation>Das gespeicherte Kennwort ist nicht lesbar</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>FEHLER</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Session Name</source>
        <translation>Sitzungsname</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Session: %1 already exists. Please choose different name.</source>
        <translation>Sitzung: %1 existiert bereits. Bitte wählen Sie einen anderen Namen.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Default session removing is not allowed</source>
        <translation>Die Standardsitzung darf nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Tavo Sources: %1</source>
        <translation>Tavo-Quellen: %1</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Frage</translation>
    </message>
    <message>
        <source>The session &apos;%1&apos; was changed by another program after it was read here. Do you want to replace it with the sources shown here?</source>
        <translation>Die Sitzung &apos;%1&apos; wurde von einem anderen Programm geändert, nachdem sie hier gelesen wurde. Möchten Sie sie durch die hier gezeigten Quellen ersetzen?</translation>
    </message>
</context>
<context>
    <name>ConnectUI</name>
    <message>
        <source>Log Source Configuration</source>
        <translation>Konfiguration der Protokollquellen</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation>Alle entfernen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Add Group</source>
        <translation>Gruppe hinzufügen</translation>
    </message>
    <message>
        <source>Read System Journal</source>
        <translation>Systemjournal lesen</translation>
    </message>
    <message>
        <source>ODBC Log Source</source>
        <translation>ODBC-Protokollquelle</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Pass</source>
        <translation>Kennwort</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Saved Sessions</source>
        <translation>Gespeicherte Sitzungen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Alt+S</source>
        <translation>Alt+S</translation>
    </message>
    <message>
        <source>Dele&amp;te</source>
        <translation>Lösc&amp;hen</translation>
    </message>
    <message>
        <source>Alt+T</source>
        <translation>Alt+H</translation>
    </message>
    <message>
        <source>Set As De&amp;fault...</source>
        <translation>Als Standard &amp;festlegen...</translation>
    </message>
    <message>
        <source>Alt+F</source>
        <translation>Alt+F</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Alt+O</source>
        <translation>Alt+O</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Alt+E</source>
        <translation>Alt+B</translation>
    </message>
</context>
<context>
    <name>FileBrowserUI</name>
    <message>
        <source>Select File</source>
        <translation>Datei auswählen</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>&amp;Browse....</source>
        <translation>&amp;Durchsuchen....</translation>
    </message>
    <message>
        <source>Alt+B</source>
        <translation>Alt+D</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Alt+O</source>
        <translation>Alt+O</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Alt+C</source>
        <translation>Alt+A</translation>
    </message>
</context>
<context>
    <name>FileGroupDlg</name>
    <message>
        <source>ERROR</source>
        <translation>FEHLER</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>File pattern has wrong format.</source>
        <translation>Das Dateimuster hat ein falsches Format.</translation>
    </message>
    <message>
        <source>Filter pattern has wrong format.</source>
        <translation>Das Filtermuster hat ein falsches Format.</translation>
    </message>
    <message>
        <source>Filter pattern is not specified.</source>
        <translation>Es ist kein Filtermuster angegeben.</translation>
    </message>
    <message>
        <source>Error writing configuration.</source>
        <translation>Fehler beim Schreiben der Konfiguration.</translation>
    </message>
    <message>
        <source>Last database error: %1.</source>
        <translation>Letzter Datenbankfehler: %1.</translation>
    </message>
    <message>
        <source> Message : %2</source>
        <translation> Meldung : %2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Choose a directory</source>
        <translation>Verzeichnis auswählen</translation>
    </message>
</context>
<context>
    <name>FileGroupUI</name>
    <message>
        <source>Choose Files</source>
        <translation>Dateien auswählen</translation>
    </message>
    <message>
        <source>File Group Selection</source>
        <translation>Auswahl der Dateigruppe</translation>
    </message>
    <message>
        <source>Directory</source>
        <translation>Verzeichnis</translation>
    </message>
    <message>
        <source>&amp;Browse</source>
        <translation>&amp;Durchsuchen</translation>
    </message>
    <message>
        <source>Alt+B</source>
        <translation>Alt+D</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Date Selection</source>
        <translation>Datumsauswahl</translation>
    </message>
    <message>
        <source>Not Older Than</source>
        <translation>Nicht älter als</translation>
    </message>
    <message>
        <source>day(s)</source>
        <translation>Tag(e)</translation>
    </message>
    <message>
        <source>Date Between</source>
        <translation>Datum zwischen</translation>
    </message>
    <message>
        <source>and</source>
        <translation>und</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Alt+O</source>
        <translation>Alt+O</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Alt+C</source>
        <translation>Alt+A</translation>
    </message>
</context>
<context>
    <name>FilterNameUI</name>
    <message>
        <source>Filter Name</source>
        <translation>Filtername</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Alt+O</source>
        <translation>Alt+O</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Alt+C</source>
        <translation>Alt+A</translation>
    </message>
</context>
<context>
    <name>LogFilterDlg</name>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>Speichern &amp;unter...</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Filter: %1 already exists. Please choose different name.</source>
        <translation>Filter: %1 existiert bereits. Bitte wählen Sie einen anderen Namen.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Default filter removing is not allowed</source>
        <translation>Der Standardfilter darf nicht gelöscht werden</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>FEHLER</translation>
    </message>
</context>
<context>
    <name>LogFilterUI</name>
    <message>
        <source>Sorvi Filter</source>
        <translation>Sorvi-Filter</translation>
    </message>
    <message>
        <source>Filter Parameters</source>
        <translation>Filterparameter</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Quelle</translation>
    </message>
    <message>
        <source>Partner</source>
        <translation>Partner</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Events Added Before</source>
        <translation>Ereignisse hinzugefügt vor</translation>
    </message>
    <message>
        <source>Events Added After</source>
        <translation>Ereignisse hinzugefügt nach</translation>
    </message>
    <message>
        <source>Not Older Than</source>
        <translation>Nicht älter als</translation>
    </message>
    <message>
        <source>days</source>
        <translation>Tage</translation>
    </message>
    <message>
        <source>Log Source</source>
        <translation>Protokollquelle</translation>
    </message>
    <message>
        <source>Tavo</source>
        <translation>Tavo</translation>
    </message>
    <message>
        <source>Tavo Host</source>
        <translation>Tavo-Host</translation>
    </message>
    <message>
        <source>Tavo Guest</source>
        <translation>Tavo-Gast</translation>
    </message>
    <message>
        <source>Class</source>
        <translation>Klasse</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Session</source>
        <translation>Sitzung</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Sicherheit</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>Saved Filters</source>
        <translation>Gespeicherte Filter</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Alt+S</source>
        <translation>Alt+S</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Alt+D</source>
        <translation>Alt+L</translation>
    </message>
    <message>
        <source>Set &amp;As Default</source>
        <translation>Als S&amp;tandard festlegen</translation>
    </message>
    <message>
        <source>Alt+A</source>
        <translation>Alt+T</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Alt+O</source>
        <translation>Alt+O</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Alt+C</source>
        <translation>Alt+A</translation>
    </message>
</context>
<context>
    <name>RaportCreator</name>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>INFORMATION</source>
        <translation>INFORMATION</translation>
    </message>
    <message>
        <source>File already exists. Do you want to replace it?</source>
        <translation>Die Datei existiert bereits. Möchten Sie sie ersetzen?</translation>
    </message>
    <message>
        <source>Error opening file.</source>
        <translation>Fehler beim Öffnen der Datei.</translation>
    </message>
    <message>
        <source>APPLICATION ERROR</source>
        <translation>ANWENDUNGSFEHLER</translation>
    </message>
    <message>
        <source>Error writing file.</source>
        <translation>Fehler beim Schreiben der Datei.</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>WARNUNG</translation>
    </message>
    <message>
        <source>It was impossible to optimize column length.
Length of all columns is larger than &apos;Maximal line width&apos; parameter value.
Probably value of parameter &apos;Minimal column width&apos; is too big.
Do you want to continue?</source>
        <translation>Die Spaltenbreiten konnten nicht angepasst werden.
Die Spalten sind zusammen breiter als der Wert des Parameters &apos;Maximale Zeilenbreite&apos;.
Wahrscheinlich ist der Wert des Parameters &apos;Minimale Spaltenbreite&apos; zu groß.
Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>FEHLER</translation>
    </message>
    <message>
        <source>Error parsing data.</source>
        <translation>Fehler beim Verarbeiten der Daten.</translation>
    </message>
    <message>
        <source>Error writing data.</source>
        <translation>Fehler beim Schreiben der Daten.</translation>
    </message>
    <message>
        <source>File Name: %1</source>
        <translation>Dateiname: %1</translation>
    </message>
    <message>
        <source>Error Code:%1</source>
        <translation>Fehlercode:%1</translation>
    </message>
    <message>
        <source>Message:   %1</source>
        <translation>Meldung:   %1</translation>
    </message>
    <message>
        <source>The old file is kept as %1. The file may be part written: the next start offers to put the old bytes back.</source>
        <translation>Die alte Datei ist als %1 aufbewahrt. Die Datei ist vielleicht nur zum Teil geschrieben: beim nächsten Start wird angeboten, die alten Bytes zurückzuschreiben.</translation>
    </message>
    <message>
        <source>The folder of the file takes no new file, so the new bytes go to the temporary folder %1 first. That folder does not exist.</source>
        <translation>Der Ordner der Datei nimmt keine neue Datei auf, daher gehen die neuen Bytes zuerst in den temporären Ordner %1. Dieser Ordner existiert nicht.</translation>
    </message>
    <message>
        <source>The folder of the file takes no new file, so the file is written over in place, and its old bytes are kept in %1 first. That folder failed.</source>
        <translation>Der Ordner der Datei nimmt keine neue Datei auf, daher wird die Datei an ihrem Ort überschrieben, und ihre alten Bytes werden zuerst in %1 aufbewahrt. Dieser Ordner hat versagt.</translation>
    </message>
    <message>
        <source>The new file would be larger than a limit allows (the file system&apos;s largest file, or the size limit of the process). The file was not changed.</source>
        <translation>Die neue Datei wäre größer, als eine Grenze erlaubt (die größte Datei des Dateisystems oder die Größengrenze des Prozesses). Die Datei wurde nicht verändert.</translation>
    </message>
    <message>
        <source>The old bytes were put back.</source>
        <translation>Die alten Bytes wurden zurückgeschrieben.</translation>
    </message>
    <message>
        <source>The folder of the file takes no new file, so the new bytes go to the temporary folder %1 first. That folder failed.</source>
        <translation>Der Ordner der Datei nimmt keine neue Datei auf, daher gehen die neuen Bytes zuerst in den temporären Ordner %1. Dieser Ordner hat versagt.</translation>
    </message>
    <message>
        <source>The disk has no room for the new file. The file was not changed.</source>
        <translation>Auf dem Datenträger ist kein Platz für die neue Datei. Die Datei wurde nicht verändert.</translation>
    </message>
    <message>
        <source>The folder of the file takes no new file, so the file is written over in place, which it must allow to be read as well as written.</source>
        <translation>Der Ordner der Datei nimmt keine neue Datei auf, daher wird die Datei an ihrem Ort überschrieben; dazu muss sie sich lesen und schreiben lassen.</translation>
    </message>
    <message>
        <source>The name leads through a symbolic link that neither you nor the folder&apos;s owner owns, in a sticky folder that others may write: such a link is not followed. Nothing was written.</source>
        <translation>Der Name führt über eine symbolische Verknüpfung, die weder Ihnen noch dem Eigentümer des Ordners gehört, in einem Ordner mit Sticky-Bit, in den auch andere schreiben dürfen: Einer solchen Verknüpfung wird nicht gefolgt. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>The file belongs to neither you nor the folder&apos;s owner, in a sticky folder that others may write: such a file is not replaced. Nothing was written.</source>
        <translation>Die Datei gehört weder Ihnen noch dem Eigentümer des Ordners und liegt in einem Ordner mit Sticky-Bit, in den auch andere schreiben dürfen: Eine solche Datei wird nicht ersetzt. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>The stop came while %1 was being written over: that was finished, and the file holds the new data.</source>
        <translation>Der Abbruch kam, während %1 überschrieben wurde: Das wurde zu Ende geführt, und die Datei enthält die neuen Daten.</translation>
    </message>
    <message>
        <source>RAPORT MODULE ERROR</source>
        <translation>FEHLER IM BERICHTSMODUL</translation>
    </message>
    <message>
        <source>ERROR CODE: (%1) %2 </source>
        <translation>FEHLERCODE: (%1) %2 </translation>
    </message>
    <message>
        <source>Data saved successfully</source>
        <translation>Daten erfolgreich gespeichert</translation>
    </message>
</context>
<context>
    <name>CopyProgress</name>
    <message>
        <source>Finishing the File</source>
        <translation>Die Datei wird fertiggestellt</translation>
    </message>
    <message>
        <source>%1 is being written over with its new bytes. This is finished before the stop.</source>
        <translation>%1 wird mit ihren neuen Bytes überschrieben. Das wird vor dem Abbruch zu Ende geführt.</translation>
    </message>
    <message>
        <source>%1 is being written over with its new bytes.</source>
        <translation>%1 wird mit ihren neuen Bytes überschrieben.</translation>
    </message>
    <message>
        <source>The old bytes of %1 are being put back.</source>
        <translation>Die alten Bytes von %1 werden zurückgeschrieben.</translation>
    </message>
    <message>
        <source>The copy into %1 has not moved on for %2 seconds: its disk may not answer. The old bytes of the file are kept in %3. End Sorvi to leave the file as it is now, maybe part written; the next start offers to put the old bytes back.</source>
        <translation>Das Kopieren nach %1 kommt seit %2 Sekunden nicht voran: ihr Datenträger antwortet vielleicht nicht. Die alten Bytes der Datei sind in %3 aufbewahrt. Beenden Sie Sorvi, um die Datei so zu lassen, wie sie jetzt ist, vielleicht nur zum Teil geschrieben; beim nächsten Start wird angeboten, die alten Bytes zurückzuschreiben.</translation>
    </message>
    <message>
        <source>End Sorvi</source>
        <translation>Sorvi beenden</translation>
    </message>
</context>
<context>
    <name>KeptOldBytesBox</name>
    <message>
        <source>File Left Part Written</source>
        <translation>Datei nur zum Teil geschrieben</translation>
    </message>
    <message>
        <source>Sorvi ended while it wrote over %1, which may hold part of its new bytes. Its old bytes are kept in %2.
Put Back writes them over the file again; Delete Copy keeps the file as it is now; Later asks again at the next start.</source>
        <translation>Sorvi wurde beendet, während es %1 überschrieb; die Datei enthält vielleicht einen Teil ihrer neuen Bytes. Ihre alten Bytes sind in %2 aufbewahrt.
Zurückschreiben schreibt sie wieder über die Datei; Kopie löschen lässt die Datei, wie sie jetzt ist; Später fragt beim nächsten Start erneut.</translation>
    </message>
    <message>
        <source>Sorvi ended while it wrote over a file whose name is lost. Its old bytes are kept in %1.
Delete Copy removes them; Later asks again at the next start.</source>
        <translation>Sorvi wurde beendet, während es eine Datei überschrieb, deren Name verloren ist. Ihre alten Bytes sind in %1 aufbewahrt.
Kopie löschen entfernt sie; Später fragt beim nächsten Start erneut.</translation>
    </message>
    <message>
        <source>Put Back</source>
        <translation>Zurückschreiben</translation>
    </message>
    <message>
        <source>Delete Copy</source>
        <translation>Kopie löschen</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>The old bytes of %1 were put back.</source>
        <translation>Die alten Bytes von %1 wurden zurückgeschrieben.</translation>
    </message>
    <message>
        <source>The old bytes could not be put back into %1.</source>
        <translation>Die alten Bytes konnten nicht nach %1 zurückgeschrieben werden.</translation>
    </message>
    <message>
        <source>The copy could not be deleted.</source>
        <translation>Die Kopie konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <source>The old bytes stay kept in %1; the next start offers them again.</source>
        <translation>Die alten Bytes bleiben in %1 aufbewahrt; beim nächsten Start werden sie wieder angeboten.</translation>
    </message>
</context>
<context>
    <name>ReportCreatorUI</name>
    <message>
        <source>Report Creator</source>
        <translation>Berichtsgenerator</translation>
    </message>
    <message>
        <source>File Name:</source>
        <translation>Dateiname:</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Report settings</source>
        <translation>Berichtseinstellungen</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>Alt+B</source>
        <translation>Alt+D</translation>
    </message>
    <message>
        <source>&amp;Export</source>
        <translation>&amp;Exportieren</translation>
    </message>
    <message>
        <source>Alt+E</source>
        <translation>Alt+E</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Alt+C</source>
        <translation>Alt+S</translation>
    </message>
</context>
<context>
    <name>AboutUI</name>
    <message>
        <source>About Sorvi</source>
        <translation>Über Sorvi</translation>
    </message>
    <message>
        <source>Sorvi</source>
        <translation>Sorvi</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Alt+O</source>
        <translation>Alt+O</translation>
    </message>
    <message>
        <source>Version: </source>
        <translation>Version: </translation>
    </message>
    <message>
        <source>Copyright (C) 2003-2026 The Sorvi developers</source>
        <translation>Copyright (C) 2003-2026 Die Sorvi-Entwickler</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Sessions cannot be listed: %1</source>
        <translation>Die Sitzungen können nicht aufgelistet werden: %1</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>FEHLER</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Kennwort</translation>
    </message>
    <message>
        <source>The stored password of the ODBC source %1 cannot be read: %2
Please enter it again.</source>
        <translation>Das gespeicherte Kennwort der ODBC-Quelle %1 ist nicht lesbar: %2
Bitte geben Sie es erneut ein.</translation>
    </message>
    <message>
        <source>Sorvi</source>
        <translation>Sorvi</translation>
    </message>
    <message>
        <source>&amp;Source</source>
        <translation>&amp;Quelle</translation>
    </message>
    <message>
        <source>&amp;New source...</source>
        <translation>&amp;Neue Quelle...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>Ü&amp;berlappend</translation>
    </message>
    <message>
        <source>&amp;Tile</source>
        <translation>&amp;Nebeneinander</translation>
    </message>
    <message>
        <source>Cl&amp;ose Window</source>
        <translation>Fenster sch&amp;ließen</translation>
    </message>
    <message>
        <source>Close A&amp;ll Windows</source>
        <translation>&amp;Alle Fenster schließen</translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation>&amp;Werkzeuge</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>Edit &amp;Filters</source>
        <translation>&amp;Filter bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Edit Sources</source>
        <translation>&amp;Quellen bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Open new source</source>
        <translation>Neue Quelle öffnen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Edit Sessions</source>
        <translation>Sitzungen bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Log Entries</source>
        <translation>&amp;Protokolleinträge</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
</TS>
