<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>TCalibrationToolForm</name>
    <message>
        <source>dCALIBRATION</source>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <source>Calibration - ZEMA</source>
        <translation>Kalibrierung - ZEMA</translation>
    </message>
    <message>
        <source>Calibration - Vintrava</source>
        <translation>Kalibrierung - Vintrava</translation>
    </message>
    <message>
        <source>Calibration - HELIOMAT7xx</source>
        <translation>Kalibrierung - HELIOMAT7xx</translation>
    </message>
    <message>
        <source>Spectrum view contol</source>
        <translation>Spektrumansicht</translation>
    </message>
    <message>
        <source>lin/log</source>
        <translation>lin/log</translation>
    </message>
    <message>
        <source>Position (Channel)</source>
        <translation>Lage (Kanal)</translation>
    </message>
    <message>
        <source>Sigma (Channels)</source>
        <translation>Sigma (Kanäle)</translation>
    </message>
    <message>
        <source>FWHM [%]</source>
        <translation>Halbwertsbreite [%]</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Double click to add calibration point</source>
        <translation>Doppelklick fügt einen Kalibrierpunkt hinzu</translation>
    </message>
    <message>
        <source>Double click to remove calibration point</source>
        <translation>Doppelklick entfernt den Kalibrierpunkt</translation>
    </message>
    <message>
        <source>NaI library files (*.txt)|*.txt</source>
        <translation>NaI-Bibliotheksdateien (*.txt)|*.txt</translation>
    </message>
    <message>
        <source>keV)</source>
        <translation>keV)</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nuklid</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energie</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Lage</translation>
    </message>
    <message>
        <source>Sigma</source>
        <translation>σ</translation>
    </message>
    <message>
        <source>Energy calibration</source>
        <translation>Energiekalibrierung</translation>
    </message>
    <message>
        <source>Peak width calibration</source>
        <translation>Peakbreitenkalibrierung</translation>
    </message>
    <message>
        <source>Sigma [ch] vs. Channels</source>
        <translation>Sigma [Kan] vs. Kanal</translation>
    </message>
    <message>
        <source>Channel [ch] vs. Energy [keV]</source>
        <translation>Kanal [Kan] vs. Energie [keV]</translation>
    </message>
    <message>
        <source>Energy [keV] vs. Voltage [mV]</source>
        <translation>Energie [keV] vs. Spannung [mV]</translation>
    </message>
    <message>
        <source>Voltage [mV] vs. Energy [keV]</source>
        <translation>Spannung [mV] vs. Energie [keV]</translation>
    </message>
    <message>
        <source>Sigma rel [keV] vs. Energy [keV]</source>
        <translation>Sigma rel [keV] vs. Energie [keV]</translation>
    </message>
    <message>
        <source>Correlation = </source>
        <translation>Korrelation = </translation>
    </message>
</context>
<context>
    <name>TWorkstation</name>
    <message>
        <source>Opened %1</source>
        <translation>Geöffnet: %1</translation>
    </message>
    <message>
        <source>Saved to %1</source>
        <translation>Gespeichert in %1</translation>
    </message>
    <message>
        <source>Energy / peak width calibration taken from %1</source>
        <translation>Energie-/Peakbreitenkalibrierung übernommen aus %1</translation>
    </message>
    <message>
        <source>Energy / peak width calibration saved to %1</source>
        <translation>Energie-/Peakbreitenkalibrierung gespeichert in %1</translation>
    </message>
    <message>
        <source>Efficiency calibration taken from %1</source>
        <translation>Effizienzkalibrierung übernommen aus %1</translation>
    </message>
    <message>
        <source>Efficiency calibration saved to %1</source>
        <translation>Effizienzkalibrierung gespeichert in %1</translation>
    </message>
    <message>
        <source>No valid sample: there is no background now</source>
        <translation>Keine gültige Probe: jetzt ist kein Untergrund gesetzt</translation>
    </message>
    <message>
        <source>Background set</source>
        <translation>Untergrund gesetzt</translation>
    </message>
    <message>
        <source>Background set: %1</source>
        <translation>Untergrund gesetzt: %1</translation>
    </message>
    <message>
        <source>Analysis setup clipped</source>
        <translation>Analyseeinstellungen zwischengespeichert</translation>
    </message>
    <message>
        <source>Clipped analysis setup in use</source>
        <translation>Zwischengespeicherte Analyseeinstellungen übernommen</translation>
    </message>
    <message>
        <source>Energy / peak width calibration taken from the calibration tool</source>
        <translation>Energie-/Peakbreitenkalibrierung aus dem Kalibrierwerkzeug übernommen</translation>
    </message>
    <message>
        <source>Efficiency calibration applied</source>
        <translation>Effizienzkalibrierung übernommen</translation>
    </message>
    <message>
        <source>Imported %1 channels from %2</source>
        <translation>%1 Kanäle importiert aus %2</translation>
    </message>
    <message>
        <source>Exported to %1</source>
        <translation>Exportiert nach %1</translation>
    </message>
    <message>
        <source>Sample read from instrument SN %1</source>
        <translation>Probe vom Gerät SN %1 gelesen</translation>
    </message>
    <message>
        <source>Background read from instrument SN %1</source>
        <translation>Untergrund vom Gerät SN %1 gelesen</translation>
    </message>
    <message>
        <source>Download cancelled after %1 of %2 samples.</source>
        <translation>Auslesen nach %1 von %2 Proben abgebrochen.</translation>
    </message>
    <message>
        <source>%1 of %2 samples downloaded into %3, then cancelled</source>
        <translation>%1 von %2 Proben nach %3 ausgelesen, dann abgebrochen</translation>
    </message>
    <message>
        <source>%1 samples downloaded into %2</source>
        <translation>%1 Proben nach %2 ausgelesen</translation>
    </message>
    <message>
        <source>No file was written.</source>
        <translation>Es wurde keine Datei geschrieben.</translation>
    </message>
    <message>
        <source>1 file written into %1:</source>
        <translation>1 Datei geschrieben in %1:</translation>
    </message>
    <message>
        <source>%1 files written into %2:</source>
        <translation>%1 Dateien geschrieben in %2:</translation>
    </message>
</context>
<context>
    <name>TPaekAnalyserForm</name>
    <message>
        <source>Recent Files</source>
        <translation>Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>Speichern unter…</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>No port chosen</source>
        <translation>Kein Anschluss gewählt</translation>
    </message>
    <message>
        <source>Port: %1</source>
        <translation>Anschluss: %1</translation>
    </message>
    <message>
        <source>The file %1 is no longer there.</source>
        <translation>Die Datei %1 ist nicht mehr vorhanden.</translation>
    </message>
    <message>
        <source>%1 is neither a sample file nor a spectrum file that can be imported.</source>
        <translation>%1 ist weder eine Probendatei noch eine importierbare Spektrumdatei.</translation>
    </message>
    <message>
        <source>The sample &quot;%1&quot; has changes that are not saved.
Save them before the program ends?</source>
        <translation>Die Probe „%1“ hat ungespeicherte Änderungen.
Vor dem Beenden speichern?</translation>
    </message>
    <message>
        <source>Unsaved changes</source>
        <translation>Ungespeicherte Änderungen</translation>
    </message>
</context>
<context>
    <name>TDownloadStatusForm</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stops after the sample being read; the files written stay</source>
        <translation>Hält nach der gerade gelesenen Probe an; die geschriebenen Dateien bleiben</translation>
    </message>
    <message>
        <source>Stopping…</source>
        <translation>Wird angehalten…</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>The workstation program for gamma spectrometry with the Zel-Korda.</source>
        <translation>Das Arbeitsplatzprogramm für die Gammaspektrometrie mit dem Zel-Korda.</translation>
    </message>
    <message>
        <source>Sample files (.vtb) to open, spectrum files to import.</source>
        <translation>Zu öffnende Probendateien (.vtb), zu importierende Spektrumdateien.</translation>
    </message>
</context>
</TS>
