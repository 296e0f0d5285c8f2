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
    <message>
        <source>Clear calibration points</source>
        <translation>Kalibrierpunkte löschen</translation>
    </message>
    <message>
        <source>Remove all calibration points?</source>
        <translation>Alle Kalibrierpunkte entfernen?</translation>
    </message>
    <message>
        <source>Spectrum: left button sets the ROI start, right button its end (placed the wrong way round, the two swap). Double click a line to add it as a point, a point to remove it.</source>
        <translation>Spektrum: linke Maustaste setzt den ROI-Anfang, rechte das Ende (vertauscht gesetzt, werden beide getauscht). Doppelklick auf eine Linie fügt sie als Punkt hinzu, auf einen Punkt entfernt ihn.</translation>
    </message>
</context>
<context>
    <name>TAutoCalibrationForm</name>
    <message>
        <source>Channel = C0 + C1*E + C2*E^2 + C3*E^3: C0 = %1, C1 = %2, C2 = %3, C3 = %4</source>
        <translation>Kanal = C0 + C1*E + C2*E^2 + C3*E^3: C0 = %1, C1 = %2, C2 = %3, C3 = %4</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Energy (keV)</source>
        <translation>Energie (keV)</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Linie</translation>
    </message>
    <message>
        <source>Not calibrated: %1. Lines found: %2.</source>
        <translation>Nicht kalibriert: %1. Gefundene Linien: %2.</translation>
    </message>
    <message>
        <source>RMS of the energy residuals: %1 keV (%2 lines, degree %3)</source>
        <translation>RMS der Energieabweichungen: %1 keV (%2 Linien, Grad %3)</translation>
    </message>
    <message>
        <source>Residual (keV)</source>
        <translation>Abweichung (keV)</translation>
    </message>
    <message>
        <source>Resolution at 662 keV: %1 % FWHM</source>
        <translation>Auflösung bei 662 keV: %1 % FWHM</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>Verwendet</translation>
    </message>
    <message>
        <source>Width = W0 + W1*ch + W2*ch^2: W0 = %1, W1 = %2, W2 = %3</source>
        <translation>Breite = W0 + W1*ch + W2*ch^2: W0 = %1, W1 = %2, W2 = %3</translation>
    </message>
    <message>
        <source>Width fitted</source>
        <translation>Breite angepasst</translation>
    </message>
    <message>
        <source>Width measured</source>
        <translation>Breite gemessen</translation>
    </message>
    <message>
        <source>blended with %1</source>
        <translation>überlagert mit %1</translation>
    </message>
    <message>
        <source>channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>energy and width</source>
        <translation>Energie und Breite</translation>
    </message>
    <message>
        <source>energy</source>
        <translation>Energie</translation>
    </message>
    <message>
        <source>fewer than three lines found</source>
        <translation>weniger als drei Linien gefunden</translation>
    </message>
    <message>
        <source>its ROI does not fit in the spectrum</source>
        <translation>ihr ROI passt nicht in das Spektrum</translation>
    </message>
    <message>
        <source>left out: %1 keV off the energy fit</source>
        <translation>ausgelassen: %1 keV neben der Energieanpassung</translation>
    </message>
    <message>
        <source>left out: the calibration through it does not rise over the spectrum</source>
        <translation>ausgelassen: die Kalibrierung durch sie steigt nicht über das ganze Spektrum</translation>
    </message>
    <message>
        <source>no inflection points in its ROI</source>
        <translation>keine Wendepunkte in ihrem ROI</translation>
    </message>
    <message>
        <source>no matching peak pattern</source>
        <translation>kein passendes Peakmuster</translation>
    </message>
    <message>
        <source>no maximum at its channel</source>
        <translation>kein Maximum an ihrem Kanal</translation>
    </message>
    <message>
        <source>no peak near channel %1</source>
        <translation>kein Peak nahe Kanal %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>not used</source>
        <translation>nicht verwendet</translation>
    </message>
    <message>
        <source>outside the spectrum</source>
        <translation>außerhalb des Spektrums</translation>
    </message>
    <message>
        <source>the energy calibration cannot be fitted</source>
        <translation>die Energiekalibrierung lässt sich nicht anpassen</translation>
    </message>
    <message>
        <source>the energy calibration does not rise over the whole spectrum</source>
        <translation>die Energiekalibrierung steigt nicht über das ganze Spektrum</translation>
    </message>
    <message>
        <source>the evaluation measures no width</source>
        <translation>die Auswertung misst keine Breite</translation>
    </message>
    <message>
        <source>the measured width does not settle (R %1 at best)</source>
        <translation>die gemessene Breite stellt sich nicht ein (bestenfalls R %1)</translation>
    </message>
    <message>
        <source>the widths cannot be fitted</source>
        <translation>die Breiten lassen sich nicht anpassen</translation>
    </message>
    <message>
        <source>width left out: %1 % off the trend (a blend?)</source>
        <translation>Breite ausgelassen: %1 % neben dem Verlauf (überlagert?)</translation>
    </message>
    <message>
        <source>width not measured: %1</source>
        <translation>Breite nicht gemessen: %1</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Automatic Energy and Peak Width Calibration</source>
        <translation>Automatische Energie- und Peakbreitenkalibrierung</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Check sources</source>
        <translation>Prüfstrahler</translation>
    </message>
    <message>
        <source>Lines:</source>
        <translation>Linien:</translation>
    </message>
    <message>
        <source>Natural radionuclides</source>
        <translation>Natürliche Radionuklide</translation>
    </message>
    <message>
        <source>Nuclide library file...</source>
        <translation>Nuklidbibliothek...</translation>
    </message>
    <message>
        <source>Peak list of the sample</source>
        <translation>Peakliste der Probe</translation>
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
<context>
    <name>Plots</name>
    <message>
        <source>keV</source>
        <translation>keV</translation>
    </message>
    <message>
        <source>channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>counts</source>
        <translation>Impulse</translation>
    </message>
    <message>
        <source>efficiency, cps/(Bq/kg)</source>
        <translation>Effizienz, cps/(Bq/kg)</translation>
    </message>
    <message>
        <source>energy, keV (circles)</source>
        <translation>Energie, keV (Kreise)</translation>
    </message>
    <message>
        <source>FWHM, % (squares)</source>
        <translation>FWHM, % (Quadrate)</translation>
    </message>
</context>
<context>
    <name>TPaekAnalyserForm</name>
    <message>
        <source>Drag across a range to zoom to it, turn the wheel to zoom about the mouse;&#xa;double-click or Home shows the whole spectrum.</source>
        <translation>Über einen Bereich ziehen vergrößert ihn, das Mausrad vergrößert um den Mauszeiger;&#xa;Doppelklick oder Pos1 zeigt das ganze Spektrum.</translation>
    </message>
    <message>
        <source>Grey bars: counts of the region of interest&#xa;Red: smoothed counts&#xa;Blue: second derivative (own scale) and its zero line&#xa;Green: expected peak position (thick) and 1.25 peak widths either side</source>
        <translation>Graue Balken: Impulse des Auswertebereichs&#xa;Rot: geglättete Impulse&#xa;Blau: zweite Ableitung (eigene Skala) und ihre Nulllinie&#xa;Grün: erwartete Peaklage (dick) und 1,25 Peakbreiten zu beiden Seiten</translation>
    </message>
    <message>
        <source>Black: spectrum&#xa;Grey: background windows&#xa;Red: fitted peak&#xa;Green: fitted peak on the baseline&#xa;Dark red: baseline</source>
        <translation>Schwarz: Spektrum&#xa;Grau: Untergrundfenster&#xa;Rot: angepasster Peak&#xa;Grün: angepasster Peak auf der Basislinie&#xa;Dunkelrot: Basislinie</translation>
    </message>
    <message>
        <source>Black: spectrum&#xa;Red and blue: the two fitted peaks&#xa;Green: both peaks on the baseline&#xa;Dark red: baseline</source>
        <translation>Schwarz: Spektrum&#xa;Rot und Blau: die beiden angepassten Peaks&#xa;Grün: beide Peaks auf der Basislinie&#xa;Dunkelrot: Basislinie</translation>
    </message>
</context>
<context>
    <name>TDoubletSolverForm</name>
    <message>
        <source>Black: spectrum&#xa;Red and blue: the two fitted peaks&#xa;Green: both peaks on the baseline&#xa;Dark red: baseline&#xa;Thick line: the peak of the selected entry</source>
        <translation>Schwarz: Spektrum&#xa;Rot und Blau: die beiden angepassten Peaks&#xa;Grün: beide Peaks auf der Basislinie&#xa;Dunkelrot: Basislinie&#xa;Dicke Linie: der Peak des gewählten Eintrags</translation>
    </message>
</context>
</TS>
