<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindowBase</name>
    <message>
        <source>Main ToolBar</source>
        <translation>Hauptwerkzeugleiste</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>integer</source>
        <translation>Ganzzahl</translation>
    </message>
    <message>
        <source>string</source>
        <translation>Zeichenkette</translation>
    </message>
    <message>
        <source>date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>binary buffer</source>
        <translation>Binärpuffer</translation>
    </message>
    <message>
        <source>unknown type</source>
        <translation>unbekannter Typ</translation>
    </message>
</context>
<context>
    <name>UParamEdit</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;ok</source>
        <translation>&amp;ok</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;cancel</source>
        <translation>&amp;abbrechen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Show &amp;Help</source>
        <translation>&amp;Hilfe anzeigen</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>&amp;Browse</source>
        <translation>&amp;Durchsuchen</translation>
    </message>
    <message>
        <source>Retyped Password</source>
        <translation>Wiederholtes Kennwort</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>line</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>column</source>
        <translation>Spalte</translation>
    </message>
    <message>
        <source>length</source>
        <translation>Länge</translation>
    </message>
    <message>
        <source>Line: %1</source>
        <translation>Zeile: %1</translation>
    </message>
    <message>
        <source>Column: %1</source>
        <translation>Spalte: %1</translation>
    </message>
    <message>
        <source>Length: %1</source>
        <translation>Länge: %1</translation>
    </message>
    <message>
        <source>Select directory</source>
        <translation>Verzeichnis auswählen</translation>
    </message>
    <message>
        <source>There was an error during setting parameter.</source>
        <translation>Beim Setzen des Parameters ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Parameter will not be changed.</source>
        <translation>Der Parameter wird nicht geändert.</translation>
    </message>
    <message>
        <source>DATABASE ERROR CODE: %1</source>
        <translation>DATENBANK-FEHLERCODE: %1</translation>
    </message>
    <message>
        <source>DATABASE MESSAGE: %1</source>
        <translation>DATENBANK-MELDUNG: %1</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>FEHLER</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Parameter has to be greater or equal %1.</source>
        <translation>Der Parameter muss größer oder gleich %1 sein.</translation>
    </message>
    <message>
        <source>Password and Retyped Password does not match</source>
        <translation>Kennwort und wiederholtes Kennwort stimmen nicht überein</translation>
    </message>
    <message>
        <source>Too short string. It should consist of min. %1 characters</source>
        <translation>Zeichenkette zu kurz. Sie muss aus mindestens %1 Zeichen bestehen</translation>
    </message>
    <message>
        <source>Binary value is wrong. It should be hexyfied string</source>
        <translation>Binärwert ist falsch. Er muss eine Hexadezimal-Zeichenkette sein</translation>
    </message>
    <message>
        <source>Binary value is wrong. It should be hexyfied string. The length should be even</source>
        <translation>Binärwert ist falsch. Er muss eine Hexadezimal-Zeichenkette sein. Die Länge muss gerade sein</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>No external editor specified</source>
        <translation>Kein externer Editor angegeben</translation>
    </message>
    <message>
        <source>Can&apos;t open temporary file for writing.</source>
        <translation>Temporäre Datei kann nicht zum Schreiben geöffnet werden.</translation>
    </message>
    <message>
        <source>Filename: %1</source>
        <translation>Dateiname: %1</translation>
    </message>
    <message>
        <source>Can&apos;t run external editor process.</source>
        <translation>Externer Editor kann nicht gestartet werden.</translation>
    </message>
    <message>
        <source>System error code: %1</source>
        <translation>Systemfehler: %1</translation>
    </message>
    <message>
        <source>Execution string: %2</source>
        <translation>Befehlszeile: %2</translation>
    </message>
    <message>
        <source>Can&apos;t open temporary file for reading</source>
        <translation>Temporäre Datei kann nicht zum Lesen geöffnet werden</translation>
    </message>
    <message>
        <source>Can&apos;t open temporary file for reading.</source>
        <translation>Temporäre Datei kann nicht zum Lesen geöffnet werden.</translation>
    </message>
</context>
<context>
    <name>UniParamUI</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Min. value</source>
        <translation>Min. Wert</translation>
    </message>
    <message>
        <source>Max. value</source>
        <translation>Max. Wert</translation>
    </message>
    <message>
        <source>Parameter list</source>
        <translation>Parameterliste</translation>
    </message>
    <message>
        <source>Internal Error</source>
        <translation>Interner Fehler</translation>
    </message>
    <message>
        <source>Database is not set</source>
        <translation>Keine Datenbank gesetzt</translation>
    </message>
    <message>
        <source>Unkonwn enum value</source>
        <translation>Unbekannter Aufzählungswert</translation>
    </message>
    <message>
        <source>&lt;MULTILINE TEXT&gt;</source>
        <translation>&lt;MEHRZEILIGER TEXT&gt;</translation>
    </message>
</context>
</TS>
