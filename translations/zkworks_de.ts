<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>FileDialogs</name>
    <message>
        <source>Zel-Korda sample files (*.vtb)|*.vtb</source>
        <translation>Zel-Korda-Probendateien (*.vtb)|*.vtb</translation>
    </message>
    <message>
        <source>Zel-Korda energy/peakwidth calibrations (*.ewcal)|*.ewcal</source>
        <translation>Zel-Korda-Energie-/Peakbreitenkalibrierungen (*.ewcal)|*.ewcal</translation>
    </message>
    <message>
        <source>Zel-Korda efficiency calibrations (*.rcal)|*.rcal</source>
        <translation>Zel-Korda-Effizienzkalibrierungen (*.rcal)|*.rcal</translation>
    </message>
    <message>
        <source>CSV spectrum (*.csv)|*.csv</source>
        <translation>CSV-Spektrum (*.csv)|*.csv</translation>
    </message>
    <message>
        <source>N42-2012 spectrum (*.n42)|*.n42</source>
        <translation>N42-2012-Spektrum (*.n42)|*.n42</translation>
    </message>
    <message>
        <source>Spectrum text file (*.SPA)|*.SPA</source>
        <translation>Spektrum-Textdatei (*.SPA)|*.SPA</translation>
    </message>
    <message>
        <source>ASCII SPE spectrum (*.spe)|*.spe</source>
        <translation>ASCII-SPE-Spektrum (*.spe)|*.spe</translation>
    </message>
    <message>
        <source>All spectrum text files (*.*)|*.*</source>
        <translation>Alle Spektrum-Textdateien (*.*)|*.*</translation>
    </message>
</context>
<context>
    <name>Files</name>
    <message>
        <source>it is a directory</source>
        <translation>es ist ein Verzeichnis</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>only %1 of %2 bytes were written</source>
        <translation>nur %1 von %2 Bytes wurden geschrieben</translation>
    </message>
    <message>
        <source>the live time %1 s is out of range</source>
        <translation>die Messzeit (live) %1 s liegt außerhalb des zulässigen Bereichs</translation>
    </message>
    <message>
        <source>the real time %1 s is negative</source>
        <translation>die Echtzeit %1 s ist negativ</translation>
    </message>
    <message>
        <source>more than %1 energy coefficients</source>
        <translation>mehr als %1 Energiekoeffizienten</translation>
    </message>
    <message>
        <source>channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>energy</source>
        <translation>Energie</translation>
    </message>
    <message>
        <source>counts</source>
        <translation>Impulse</translation>
    </message>
    <message>
        <source>two columns of %1</source>
        <translation>zwei Spalten %1</translation>
    </message>
    <message>
        <source>%1 columns; a spectrum has counts; channel or energy, counts; or channel, energy, counts (a header names other columns)</source>
        <translation>%1 Spalten; ein Spektrum hat Impulse; Kanal oder Energie, Impulse; oder Kanal, Energie, Impulse (eine Kopfzeile benennt andere Spalten)</translation>
    </message>
    <message>
        <source>no column of counts</source>
        <translation>keine Spalte mit Impulsen</translation>
    </message>
    <message>
        <source>the first column may be channel numbers from %1 or energies from %1 keV at 1 keV per channel; a header row naming it &quot;channel&quot; or &quot;energy&quot; decides</source>
        <translation>die erste Spalte können Kanalnummern ab %1 oder Energien ab %1 keV mit 1 keV je Kanal sein; eine Kopfzeile, die sie &quot;channel&quot; oder &quot;energy&quot; nennt, entscheidet</translation>
    </message>
    <message>
        <source>the first column is neither channel numbers counting up by one nor energies rising by steady steps; a header row naming it &quot;channel&quot; or &quot;energy&quot; decides</source>
        <translation>die erste Spalte enthält weder um eins steigende Kanalnummern noch gleichmäßig steigende Energien; eine Kopfzeile, die sie &quot;channel&quot; oder &quot;energy&quot; nennt, entscheidet</translation>
    </message>
    <message>
        <source>%1 fields where the file has %2 columns</source>
        <translation>%1 Felder, wo die Datei %2 Spalten hat</translation>
    </message>
    <message>
        <source>the channel %1 is negative</source>
        <translation>der Kanal %1 ist negativ</translation>
    </message>
    <message>
        <source>the energy is missing</source>
        <translation>die Energie fehlt</translation>
    </message>
    <message>
        <source>an energy where the lines before have none</source>
        <translation>eine Energie, wo die Zeilen davor keine haben</translation>
    </message>
    <message>
        <source>the energy %1 keV does not rise above the %2 keV of the line before</source>
        <translation>die Energie %1 keV steigt nicht über die %2 keV der Zeile davor</translation>
    </message>
    <message>
        <source>%1: the spectrum runs on beyond the first %2 MiB, more than a spectrum text file can hold</source>
        <translation>%1: das Spektrum reicht über die ersten %2 MiB hinaus, mehr als eine Spektrum-Textdatei fassen kann</translation>
    </message>
    <message>
        <source>integer</source>
        <translation>ganze Zahl</translation>
    </message>
    <message>
        <source>number</source>
        <translation>Zahl</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid %2</source>
        <translation>&apos;%1&apos; ist keine gültige %2</translation>
    </message>
    <message>
        <source>the count %1 is negative</source>
        <translation>die Impulszahl %1 ist negativ</translation>
    </message>
    <message>
        <source>SIZE %1 is not a number of channels from 0 to %2</source>
        <translation>SIZE %1 ist keine Kanalzahl von 0 bis %2</translation>
    </message>
    <message>
        <source>elements nested more than %1 deep</source>
        <translation>Elemente mehr als %1 Ebenen tief verschachtelt</translation>
    </message>
    <message>
        <source>the root element is not RadInstrumentData</source>
        <translation>das Wurzelelement ist nicht RadInstrumentData</translation>
    </message>
    <message>
        <source>%1: the spectrum runs on beyond the first %2 MiB, more than a spectrum file can hold</source>
        <translation>%1: das Spektrum reicht über die ersten %2 MiB hinaus, mehr als eine Spektrumdatei fassen kann</translation>
    </message>
    <message>
        <source>no measurement with a spectrum</source>
        <translation>keine Messung mit einem Spektrum</translation>
    </message>
    <message>
        <source>the duration &apos;%1&apos; is out of range</source>
        <translation>die Dauer &apos;%1&apos; liegt außerhalb des zulässigen Bereichs</translation>
    </message>
    <message>
        <source>a counted zero without its number</source>
        <translation>eine gezählte Null ohne ihre Anzahl</translation>
    </message>
    <message>
        <source>spectrum text file</source>
        <translation>Spektrum-Textdatei</translation>
    </message>
    <message>
        <source>the data range needs a first and a last channel</source>
        <translation>der Datenbereich braucht einen ersten und einen letzten Kanal</translation>
    </message>
    <message>
        <source>the data range %1 to %2 is not a range of channels</source>
        <translation>der Datenbereich %1 bis %2 ist kein Kanalbereich</translation>
    </message>
    <message>
        <source>more than %1 counts, more than a spectrum holds</source>
        <translation>mehr als %1 Impulswerte, mehr als ein Spektrum fasst</translation>
    </message>
    <message>
        <source>Read beyond end of file: %1 holds %2 of %3 bytes</source>
        <translation>Lesen über das Dateiende hinaus: %1 enthält %2 von %3 Bytes</translation>
    </message>
    <message>
        <source>%1 %2 is outside 0..%3</source>
        <translation>%1 %2 liegt außerhalb von 0..%3</translation>
    </message>
    <message>
        <source>%1 %2 is neither 0 nor 1</source>
        <translation>%1 %2 ist weder 0 noch 1</translation>
    </message>
    <message>
        <source>weight</source>
        <translation>Masse</translation>
    </message>
    <message>
        <source>volume</source>
        <translation>Volumen</translation>
    </message>
    <message>
        <source>probability of peak %1</source>
        <translation>Emissionswahrscheinlichkeit von Peak %1</translation>
    </message>
    <message>
        <source>limit of peak %1</source>
        <translation>Grenzwert von Peak %1</translation>
    </message>
    <message>
        <source>count of channel %1</source>
        <translation>Impulszahl von Kanal %1</translation>
    </message>
    <message>
        <source>the older layout&apos;s record needs %1 bytes, %2 given</source>
        <translation>der Datensatz des älteren Formats braucht %1 Bytes, %2 vorhanden</translation>
    </message>
    <message>
        <source>spectrum size %1 is outside 0..%2 (the older layout holds %2 channels)</source>
        <translation>Spektrumgröße %1 liegt außerhalb von 0..%2 (das ältere Format fasst %2 Kanäle)</translation>
    </message>
    <message>
        <source>sample file</source>
        <translation>Probendatei</translation>
    </message>
    <message>
        <source>%1: the coefficient %2 is not a finite number</source>
        <translation>%1: der Koeffizient %2 ist keine endliche Zahl</translation>
    </message>
    <message>
        <source>calibration file</source>
        <translation>Kalibrierdatei</translation>
    </message>
    <message>
        <source>efficiency calibration file</source>
        <translation>Effizienzkalibrierdatei</translation>
    </message>
    <message>
        <source>the uncertainty settings file</source>
        <translation>die Datei der Unsicherheitseinstellungen</translation>
    </message>
    <message>
        <source>Error in GaussJordan: matrix is singular</source>
        <translation>Fehler in GaussJordan: Matrix ist singulär</translation>
    </message>
    <message>
        <source>Efficiency at Ecut is not a finite number</source>
        <translation>Effizienz bei Ecut ist keine endliche Zahl</translation>
    </message>
    <message>
        <source>Slope below Ecut is not a finite number</source>
        <translation>Steigung unterhalb Ecut ist keine endliche Zahl</translation>
    </message>
    <message>
        <source>a curved energy calibration needs at least 4 channels</source>
        <translation>eine gekrümmte Energiekalibrierung braucht mindestens 4 Kanäle</translation>
    </message>
    <message>
        <source>the energy calibration does not rise over the spectrum</source>
        <translation>die Energiekalibrierung steigt nicht über das Spektrum</translation>
    </message>
    <message>
        <source>the energy calibration cannot be converted to channels</source>
        <translation>die Energiekalibrierung lässt sich nicht in Kanäle umrechnen</translation>
    </message>
    <message>
        <source>the energy calibration has no slope</source>
        <translation>die Energiekalibrierung hat keine Steigung</translation>
    </message>
    <message>
        <source>peak list file</source>
        <translation>Peaklistendatei</translation>
    </message>
</context>
<context>
    <name>Plots</name>
    <message>
        <source>channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>counts</source>
        <translation>Impulse</translation>
    </message>
    <message>
        <source>energy, keV (circles)</source>
        <translation>Energie, keV (Kreise)</translation>
    </message>
    <message>
        <source>FWHM, % (squares)</source>
        <translation>FWHM, % (Quadrate)</translation>
    </message>
    <message>
        <source>keV</source>
        <translation>keV</translation>
    </message>
    <message>
        <source>efficiency, cps/(Bq/kg)</source>
        <translation>Effizienz, cps/(Bq/kg)</translation>
    </message>
</context>
<context>
    <name>ProgramInfo</name>
    <message>
        <source>Proprietary licence: for use by the laboratory that holds it. Qt is used under the GNU LGPL version 3.</source>
        <translation>Proprietäre Lizenz: zur Nutzung durch das Labor, das sie besitzt. Qt wird unter der GNU LGPL Version 3 verwendet.</translation>
    </message>
    <message>
        <source> (built with %1)</source>
        <translation> (erstellt mit %1)</translation>
    </message>
    <message>
        <source>%1
Version %2
Build %3
%4
Qt %5

Workstation program for gamma spectrometry with the Zel-Korda spectrometer.</source>
        <translation>%1
Version %2
Build %3
%4
Qt %5

Arbeitsplatzprogramm für die Gammaspektrometrie mit dem Zel-Korda-Spektrometer.</translation>
    </message>
</context>
<context>
    <name>TAnalysisRun</name>
    <message>
        <source>No valid background sample assigned</source>
        <translation>Keine gültige Untergrundprobe zugeordnet</translation>
    </message>
    <message>
        <source>Bq/kg - No maximum found!</source>
        <translation>Bq/kg - kein Maximum gefunden!</translation>
    </message>
    <message>
        <source>Bq/kg - No inflection point found!</source>
        <translation>Bq/kg - kein Wendepunkt gefunden!</translation>
    </message>
    <message>
        <source>Bq/kg - Wrong Sigma:</source>
        <translation>Bq/kg - falsches Sigma:</translation>
    </message>
    <message>
        <source>Bq/kg - Not significant:</source>
        <translation>Bq/kg - nicht signifikant:</translation>
    </message>
    <message>
        <source>ROI outside spectrum!</source>
        <translation>Auswertebereich außerhalb des Spektrums!</translation>
    </message>
    <message>
        <source>Zel-Korda SN: </source>
        <translation>Zel-Korda SN: </translation>
    </message>
    <message>
        <source>; Weight: </source>
        <translation>; Masse: </translation>
    </message>
    <message>
        <source> kg; Time: </source>
        <translation> kg; Messzeit: </translation>
    </message>
    <message>
        <source> s; Sample-ID: </source>
        <translation> s; Proben-ID: </translation>
    </message>
    <message>
        <source>Energy/Peak width calibration: </source>
        <translation>Energie-/Peakbreitenkalibrierung: </translation>
    </message>
    <message>
        <source>Efficiency calibration: </source>
        <translation>Effizienzkalibrierung: </translation>
    </message>
    <message>
        <source>Peak list: </source>
        <translation>Peakliste: </translation>
    </message>
    <message>
        <source>Background spectrum: </source>
        <translation>Untergrundspektrum: </translation>
    </message>
    <message>
        <source>(Trapezoid) Area: </source>
        <translation>(Trapez) Nettofläche: </translation>
    </message>
    <message>
        <source> cts;  Activity: </source>
        <translation> Imp.;  Aktivität: </translation>
    </message>
    <message>
        <source> Bq/kg;  Error: </source>
        <translation> Bq/kg;  Unsicherheit: </translation>
    </message>
    <message>
        <source>Activity: &lt; </source>
        <translation>Aktivität: &lt; </translation>
    </message>
    <message>
        <source> Bq/kg;  </source>
        <translation> Bq/kg;  </translation>
    </message>
    <message>
        <source>Activity: </source>
        <translation>Aktivität: </translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Unsicherheit: </translation>
    </message>
    <message>
        <source>(Doublet) Area: </source>
        <translation>(Dublette) Nettofläche: </translation>
    </message>
    <message>
        <source> cts;  </source>
        <translation> Imp.;  </translation>
    </message>
    <message>
        <source>;  Area: </source>
        <translation>;  Nettofläche: </translation>
    </message>
    <message>
        <source>Invalid ROI definition</source>
        <translation>Ungültiger Auswertebereich</translation>
    </message>
    <message>
        <source>Open or load sample</source>
        <translation>Probe öffnen oder laden</translation>
    </message>
    <message>
        <source>Background spectrum size does not fit with sample, subtraction not possible</source>
        <translation>Größe des Untergrundspektrums passt nicht zur Probe, Abzug nicht möglich</translation>
    </message>
    <message>
        <source>Energy calibration of sample and background does not fit!</source>
        <translation>Energiekalibrierung von Probe und Untergrund passen nicht zusammen!</translation>
    </message>
</context>
<context>
    <name>TAutoCalibrationForm</name>
    <message>
        <source>Automatic Energy and Peak Width Calibration</source>
        <translation>Automatische Energie- und Peakbreitenkalibrierung</translation>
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
        <source>Check sources</source>
        <translation>Prüfstrahler</translation>
    </message>
    <message>
        <source>Peak list of the sample</source>
        <translation>Peakliste der Probe</translation>
    </message>
    <message>
        <source>Nuclide library file...</source>
        <translation>Nuklidbibliothek...</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>its ROI does not fit in the spectrum</source>
        <translation>ihr ROI passt nicht in das Spektrum</translation>
    </message>
    <message>
        <source>no maximum at its channel</source>
        <translation>kein Maximum an ihrem Kanal</translation>
    </message>
    <message>
        <source>no inflection points in its ROI</source>
        <translation>keine Wendepunkte in ihrem ROI</translation>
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
        <source>no matching peak pattern</source>
        <translation>kein passendes Peakmuster</translation>
    </message>
    <message>
        <source>outside the spectrum</source>
        <translation>außerhalb des Spektrums</translation>
    </message>
    <message>
        <source>no peak near channel %1</source>
        <translation>kein Peak nahe Kanal %1</translation>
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
        <source>Not calibrated: %1. Lines found: %2.</source>
        <translation>Nicht kalibriert: %1. Gefundene Linien: %2.</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>fewer than three lines found</source>
        <translation>weniger als drei Linien gefunden</translation>
    </message>
    <message>
        <source>the energy calibration cannot be fitted</source>
        <translation>die Energiekalibrierung lässt sich nicht anpassen</translation>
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
        <source>the energy calibration does not rise over the whole spectrum</source>
        <translation>die Energiekalibrierung steigt nicht über das ganze Spektrum</translation>
    </message>
    <message>
        <source>width not measured: %1</source>
        <translation>Breite nicht gemessen: %1</translation>
    </message>
    <message>
        <source>width left out: %1 % off the trend (a blend?)</source>
        <translation>Breite ausgelassen: %1 % neben dem Verlauf (überlagert?)</translation>
    </message>
    <message>
        <source>the widths cannot be fitted</source>
        <translation>die Breiten lassen sich nicht anpassen</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Linie</translation>
    </message>
    <message>
        <source>Energy (keV)</source>
        <translation>Energie (keV)</translation>
    </message>
    <message>
        <source>Channel</source>
        <translation>Kanal</translation>
    </message>
    <message>
        <source>Residual (keV)</source>
        <translation>Abweichung (keV)</translation>
    </message>
    <message>
        <source>Width measured</source>
        <translation>Breite gemessen</translation>
    </message>
    <message>
        <source>Width fitted</source>
        <translation>Breite angepasst</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>Verwendet</translation>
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
        <source>not used</source>
        <translation>nicht verwendet</translation>
    </message>
    <message>
        <source>Channel = C0 + C1*E + C2*E^2 + C3*E^3: C0 = %1, C1 = %2, C2 = %3, C3 = %4</source>
        <translation>Kanal = C0 + C1*E + C2*E^2 + C3*E^3: C0 = %1, C1 = %2, C2 = %3, C3 = %4</translation>
    </message>
    <message>
        <source>Width = W0 + W1*ch + W2*ch^2: W0 = %1, W1 = %2, W2 = %3</source>
        <translation>Breite = W0 + W1*ch + W2*ch^2: W0 = %1, W1 = %2, W2 = %3</translation>
    </message>
    <message>
        <source>RMS of the energy residuals: %1 keV (%2 lines, degree %3)</source>
        <translation>RMS der Energieabweichungen: %1 keV (%2 Linien, Grad %3)</translation>
    </message>
    <message>
        <source>Resolution at 662 keV: %1 % FWHM</source>
        <translation>Auflösung bei 662 keV: %1 % FWHM</translation>
    </message>
</context>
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
        <source>Calibration - SPE</source>
        <translation>Kalibrierung - SPE</translation>
    </message>
    <message>
        <source>Calibration - CSV</source>
        <translation>Kalibrierung - CSV</translation>
    </message>
    <message>
        <source>Calibration - N42</source>
        <translation>Kalibrierung - N42</translation>
    </message>
    <message>
        <source>Open a spectrum to calibrate</source>
        <translation>Spektrum zur Kalibrierung öffnen</translation>
    </message>
    <message>
        <source>Open a nuclide library for the line list</source>
        <translation>Nuklidbibliothek für die Linienliste öffnen</translation>
    </message>
    <message>
        <source>Remove every calibration point</source>
        <translation>Alle Kalibrierpunkte entfernen</translation>
    </message>
    <message>
        <source>Show the spectrum on a logarithmic count scale</source>
        <translation>Spektrum mit logarithmischer Impulsachse zeigen</translation>
    </message>
    <message>
        <source>Move the region of interest one channel to the left</source>
        <translation>Auswertebereich um einen Kanal nach links verschieben</translation>
    </message>
    <message>
        <source>Move the region of interest one channel to the right</source>
        <translation>Auswertebereich um einen Kanal nach rechts verschieben</translation>
    </message>
    <message>
        <source>Widen the region of interest by one channel on each side</source>
        <translation>Auswertebereich auf jeder Seite um einen Kanal verbreitern</translation>
    </message>
    <message>
        <source>Narrow the region of interest by one channel on each side</source>
        <translation>Auswertebereich auf jeder Seite um einen Kanal verschmälern</translation>
    </message>
    <message>
        <source>Take the calibration and close the tool</source>
        <translation>Kalibrierung übernehmen und das Werkzeug schließen</translation>
    </message>
    <message>
        <source>Spectrum: left click sets the start of the region of interest, right click its end</source>
        <translation>Spektrum: Linksklick setzt den Anfang des Auswertebereichs, Rechtsklick sein Ende</translation>
    </message>
    <message>
        <source>Region of interest: the counts and the Gaussian fitted to the peak</source>
        <translation>Auswertebereich: die Impulse und die an den Peak angepasste Gaußkurve</translation>
    </message>
    <message>
        <source>Calibration points and the fitted calibration curve; the selected point is marked</source>
        <translation>Kalibrierpunkte und angepasste Kalibrierkurve; der gewählte Punkt ist markiert</translation>
    </message>
    <message>
        <source>Calibration point %1: %2 &apos;%3&apos; is not a valid number</source>
        <translation>Kalibrierpunkt %1: %2 „%3“ ist keine gültige Zahl</translation>
    </message>
    <message>
        <source>Calibration point %1 lies at channel %2: its peak width in keV is undefined</source>
        <translation>Kalibrierpunkt %1 liegt bei Kanal %2: seine Peakbreite in keV ist nicht bestimmt</translation>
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
        <translation>Spektrum: linke Maustaste setzt den ROI-Anfang, rechte das Ende (vertauscht: beide tauschen). Doppelklick: Linie als Punkt hinzufügen, Punkt entfernen.</translation>
    </message>
</context>
<context>
    <name>TDoubletSolverForm</name>
    <message>
        <source>Doublet Solver</source>
        <translation>Dublettenauflösung</translation>
    </message>
    <message>
        <source>List of potential doublets</source>
        <translation>Mögliche Dubletten</translation>
    </message>
    <message>
        <source>Results of solved peaks</source>
        <translation>Ergebnisse der aufgelösten Peaks</translation>
    </message>
    <message>
        <source>Graphic of doublet area</source>
        <translation>Grafik des Dublettenbereichs</translation>
    </message>
    <message>
        <source>Black: the spectrum; red and blue: the two fitted peaks; green: their sum with the baseline; maroon: the baseline. The thick line marks the peak of the selected result</source>
        <translation>Schwarz: das Spektrum; rot und blau: die beiden angepassten Peaks; grün: ihre Summe mit der Basislinie; braunrot: die Basislinie. Die dicke Linie markiert den Peak des gewählten Ergebnisses</translation>
    </message>
    <message>
        <source>Use Doublet Solver Results</source>
        <translation>Ergebnisse übernehmen</translation>
    </message>
    <message>
        <source>Discard Doublet Solver Results</source>
        <translation>Ergebnisse verwerfen</translation>
    </message>
    <message>
        <source>Doublet Peaks could not identified</source>
        <translation>Dublettenpeaks nicht erkannt</translation>
    </message>
    <message>
        <source>No doublets identified</source>
        <translation>Keine Dubletten erkannt</translation>
    </message>
    <message>
        <source>Black: spectrum
Red and blue: the two fitted peaks
Green: both peaks on the baseline
Dark red: baseline
Thick line: the peak of the selected entry</source>
        <translation>Schwarz: Spektrum
Rot und Blau: die beiden angepassten Peaks
Grün: beide Peaks auf der Basislinie
Dunkelrot: Basislinie
Dicke Linie: der Peak des gewählten Eintrags</translation>
    </message>
</context>
<context>
    <name>TDownloadStatusForm</name>
    <message>
        <source>Read Samples</source>
        <translation>Proben lesen</translation>
    </message>
    <message>
        <source>Stored Samples</source>
        <translation>Gespeicherte Proben</translation>
    </message>
    <message>
        <source>Recieved Samples</source>
        <translation>Empfangene Proben</translation>
    </message>
    <message>
        <source>File:</source>
        <translation>Datei:</translation>
    </message>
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
    <name>TEfficiencyForm</name>
    <message>
        <source>Efficiency Calibration</source>
        <translation>Effizienzkalibrierung</translation>
    </message>
    <message>
        <source>Efficiency against energy: the filled area is the fitted curve, the red crosses the calibration points with their deviation in percent</source>
        <translation>Effizienz über der Energie: die gefüllte Fläche ist die angepasste Kurve, die roten Kreuze sind die Kalibrierpunkte mit ihrer Abweichung in Prozent</translation>
    </message>
    <message>
        <source>Cursor</source>
        <translation>Cursor</translation>
    </message>
    <message>
        <source>SELECT</source>
        <translation>AUSWÄHLEN</translation>
    </message>
    <message>
        <source>CALIBRATE</source>
        <translation>KALIBRIEREN</translation>
    </message>
    <message>
        <source>APPLY</source>
        <translation>ÜBERNEHMEN</translation>
    </message>
    <message>
        <source>Invalid sample interval!</source>
        <translation>Ungültige Messzeit!</translation>
    </message>
    <message>
        <source>Enter correct interval [sec.]</source>
        <translation>Richtige Messzeit eingeben [s]</translation>
    </message>
    <message>
        <source>Invalid sample weight!</source>
        <translation>Ungültige Probenmasse!</translation>
    </message>
    <message>
        <source>Enter correct weight [kg]</source>
        <translation>Richtige Probenmasse eingeben [kg]</translation>
    </message>
    <message>
        <source>Source activity</source>
        <translation>Aktivität der Quelle</translation>
    </message>
    <message>
        <source>Enter reference activity [Bq/kg]</source>
        <translation>Bezugsaktivität eingeben [Bq/kg]</translation>
    </message>
    <message>
        <source>Invalid input - interval set to 3600 sec.</source>
        <translation>Ungültige Eingabe - Messzeit auf 3600 s gesetzt</translation>
    </message>
    <message>
        <source>Invalid input - weight set to 1 kg</source>
        <translation>Ungültige Eingabe - Probenmasse auf 1 kg gesetzt</translation>
    </message>
    <message>
        <source>Invalid input - reference activity set to 1000 Bq/kg</source>
        <translation>Ungültige Eingabe - Bezugsaktivität auf 1000 Bq/kg gesetzt</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid number</source>
        <translation>„%1“ ist keine gültige Zahl</translation>
    </message>
    <message>
        <source>Nuclide</source>
        <translation>Nuklid</translation>
    </message>
    <message>
        <source>Energy [keV]</source>
        <translation>Energie [keV]</translation>
    </message>
    <message>
        <source>Probability [%]</source>
        <translation>Emissionswahrscheinlichkeit [%]</translation>
    </message>
    <message>
        <source>Activity[Bq/kg]</source>
        <translation>Aktivität [Bq/kg]</translation>
    </message>
    <message>
        <source>Counts</source>
        <translation>Impulse</translation>
    </message>
</context>
<context>
    <name>THelpForm</name>
    <message>
        <source>Zel Korda Works - User Manual</source>
        <translation>Zel Korda Works - Benutzerhandbuch</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Search (all words, Enter)</source>
        <translation>Suche (alle Wörter, Eingabetaste)</translation>
    </message>
    <message>
        <source>e.g. detection limit</source>
        <translation>z. B. Nachweisgrenze</translation>
    </message>
    <message>
        <source>No page holds all of these words.</source>
        <translation>Keine Seite enthält alle diese Wörter.</translation>
    </message>
</context>
<context>
    <name>TLaboratoryForm</name>
    <message>
        <source>Laboratory</source>
        <translation>Labor</translation>
    </message>
    <message>
        <source>The laboratory&apos;s name, printed in bold at the top of the protocol</source>
        <translation>Der Name des Labors, fett oben auf dem Protokoll gedruckt</translation>
    </message>
    <message>
        <source>The laboratory&apos;s address, one line per line</source>
        <translation>Die Anschrift des Labors, eine Zeile je Zeile</translation>
    </message>
    <message>
        <source>The operator named on the protocol&apos;s signature line</source>
        <translation>Der Bearbeiter, der in der Unterschriftszeile des Protokolls genannt wird</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Anschrift:</translation>
    </message>
    <message>
        <source>Operator:</source>
        <translation>Bearbeiter:</translation>
    </message>
</context>
<context>
    <name>TLibraryForm</name>
    <message>
        <source>LibraryForm</source>
        <translation>Peakliste</translation>
    </message>
    <message>
        <source>Lines of the nuclide library</source>
        <translation>Linien der Nuklidbibliothek</translation>
    </message>
    <message>
        <source>Peak list used by the analysis</source>
        <translation>Peakliste der Auswertung</translation>
    </message>
    <message>
        <source>Add the selected library line to the peak list</source>
        <translation>Gewählte Bibliothekslinie in die Peakliste übernehmen</translation>
    </message>
    <message>
        <source>Remove the selected peak from the peak list</source>
        <translation>Gewählten Peak aus der Peakliste entfernen</translation>
    </message>
    <message>
        <source>Remove every peak from the peak list</source>
        <translation>Alle Peaks aus der Peakliste entfernen</translation>
    </message>
    <message>
        <source>Open Library</source>
        <translation>Bibliothek öffnen</translation>
    </message>
    <message>
        <source>Open List</source>
        <translation>Liste öffnen</translation>
    </message>
    <message>
        <source>Save List</source>
        <translation>Liste speichern</translation>
    </message>
    <message>
        <source>Use Peak List</source>
        <translation>Peakliste verwenden</translation>
    </message>
    <message>
        <source>Gamma library files (*.txt)|*.txt</source>
        <translation>Gamma-Bibliotheksdateien (*.txt)|*.txt</translation>
    </message>
    <message>
        <source>Gamma peak list files (*.gpl)|*.gpl</source>
        <translation>Gamma-Peaklisten (*.gpl)|*.gpl</translation>
    </message>
    <message>
        <source>Cannot open peak list file &quot;%1&quot;: %2</source>
        <translation>Die Peakliste „%1“ lässt sich nicht öffnen: %2</translation>
    </message>
</context>
<context>
    <name>TPaekAnalyserForm</name>
    <message>
        <source>Sample description</source>
        <translation>Probenbeschreibung</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Serial port of the spectrometer; open the list to search the ports</source>
        <translation>Serielle Schnittstelle des Spektrometers; die Liste öffnen, um die Schnittstellen zu suchen</translation>
    </message>
    <message>
        <source>Description of the sample shown</source>
        <translation>Beschreibung der angezeigten Probe</translation>
    </message>
    <message>
        <source>Channel and energy under the mouse</source>
        <translation>Kanal und Energie unter der Maus</translation>
    </message>
    <message>
        <source>Background Subtraction</source>
        <translation>Untergrundabzug</translation>
    </message>
    <message>
        <source>Subtract the background sample, scaled to the measuring time, before the analysis</source>
        <translation>Die Untergrundprobe, auf die Messzeit umgerechnet, vor der Auswertung abziehen</translation>
    </message>
    <message>
        <source>Log. View</source>
        <translation>Log. Ans.</translation>
    </message>
    <message>
        <source>Show the spectra on a logarithmic count scale</source>
        <translation>Spektren mit logarithmischer Impulsachse zeigen</translation>
    </message>
    <message>
        <source>Detailed Results</source>
        <translation>Ausführlich</translation>
    </message>
    <message>
        <source>Show every figure of the evaluation in the results, not only the activities</source>
        <translation>Alle Größen der Auswertung zeigen, nicht nur die Aktivitäten</translation>
    </message>
    <message>
        <source>Sample spectrum: one bar per channel; the vertical lines mark the peaks of the peak list, the selected peak in red</source>
        <translation>Probenspektrum: ein Balken je Kanal; die senkrechten Linien markieren die Peaks der Peakliste, den gewählten Peak in Rot</translation>
    </message>
    <message>
        <source>Background spectrum: one bar per channel, with the peaks of the peak list marked</source>
        <translation>Untergrundspektrum: ein Balken je Kanal, mit den Peaks der Peakliste markiert</translation>
    </message>
    <message>
        <source>Region of interest of the selected peak: grey bars are the counts, red lines the smoothed counts, blue the second derivative around its zero line, green the peak position and the limits of the expected peak width</source>
        <translation>Auswertebereich des gewählten Peaks: graue Balken sind die Impulse, rote Linien die geglätteten Impulse, blau die zweite Ableitung um ihre Nulllinie, grün die Peaklage und die Grenzen der erwarteten Peakbreite</translation>
    </message>
    <message>
        <source>Peaks of the peak list; select one to see its region and results</source>
        <translation>Peaks der Peakliste; einen wählen, um Bereich und Ergebnisse zu sehen</translation>
    </message>
    <message>
        <source>Where the calibrations, the peak list and the background come from</source>
        <translation>Herkunft der Kalibrierungen, der Peakliste und des Untergrunds</translation>
    </message>
    <message>
        <source>Add a comment</source>
        <translation>Kommentar hinzufügen</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Probe</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Lesen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Use as background</source>
        <translation>Als Untergrund verwenden</translation>
    </message>
    <message>
        <source>Print protocol</source>
        <translation>Protokoll drucken</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>Bibliothek</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Transfer</source>
        <translation>Übertragen</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <source>Energy / Peak Width</source>
        <translation>Energie / Peakbreite</translation>
    </message>
    <message>
        <source>Efficiency</source>
        <translation>Effizienz</translation>
    </message>
    <message>
        <source>Define uncertainties</source>
        <translation>Unsicherheiten festlegen</translation>
    </message>
    <message>
        <source>Zel-Korda</source>
        <translation>Zel-Korda</translation>
    </message>
    <message>
        <source>Read background sample</source>
        <translation>Untergrundprobe lesen</translation>
    </message>
    <message>
        <source>Read Memory</source>
        <translation>Speicher lesen</translation>
    </message>
    <message>
        <source>Clear Memory</source>
        <translation>Speicher löschen</translation>
    </message>
    <message>
        <source>Set unique sample ID to zero</source>
        <translation>Proben-ID auf null setzen</translation>
    </message>
    <message>
        <source>Spectrometer Configuration</source>
        <translation>Spektrometer-Einstellungen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Geräteinformation</translation>
    </message>
    <message>
        <source>Tools</source>
        <translation>Werkzeuge</translation>
    </message>
    <message>
        <source>Solve Doublet</source>
        <translation>Dublette auflösen</translation>
    </message>
    <message>
        <source>Trapezoid</source>
        <translation>Trapez</translation>
    </message>
    <message>
        <source>Clip analysis setup</source>
        <translation>Auswerteeinstellungen merken</translation>
    </message>
    <message>
        <source>Use clipped analysis setup</source>
        <translation>Gemerkte Auswerteeinstellungen verwenden</translation>
    </message>
    <message>
        <source>Calibrate</source>
        <translation>Kalibrieren</translation>
    </message>
    <message>
        <source>Clear memory</source>
        <translation>Speicher löschen</translation>
    </message>
    <message>
        <source>You really want to delete all stored samples?</source>
        <translation>Wirklich alle gespeicherten Proben löschen?</translation>
    </message>
    <message>
        <source>Reset sample ID</source>
        <translation>Proben-ID zurücksetzen</translation>
    </message>
    <message>
        <source>You really want to reset sample ID?</source>
        <translation>Proben-ID wirklich zurücksetzen?</translation>
    </message>
    <message>
        <source>Clip actual analysis setup</source>
        <translation>Aktuelle Auswerteeinstellungen merken</translation>
    </message>
    <message>
        <source>Replace clipped analysis setup by actual setup?</source>
        <translation>Gemerkte Auswerteeinstellungen durch die aktuellen ersetzen?</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>File already exists, overwrite?</source>
        <translation>Die Datei gibt es schon, überschreiben?</translation>
    </message>
    <message>
        <source>Drag across a range to zoom to it, turn the wheel to zoom about the mouse;
double-click or Home shows the whole spectrum.</source>
        <translation>Über einen Bereich ziehen vergrößert ihn, das Mausrad vergrößert um den Mauszeiger;
Doppelklick oder Pos1 zeigt das ganze Spektrum.</translation>
    </message>
    <message>
        <source>Grey bars: counts of the region of interest
Red: smoothed counts
Blue: second derivative (own scale) and its zero line
Green: expected peak position (thick) and 1.25 peak widths either side</source>
        <translation>Graue Balken: Impulse des Auswertebereichs
Rot: geglättete Impulse
Blau: zweite Ableitung (eigene Skala) und ihre Nulllinie
Grün: erwartete Peaklage (dick) und 1,25 Peakbreiten zu beiden Seiten</translation>
    </message>
    <message>
        <source>Black: spectrum
Grey: background windows
Red: fitted peak
Green: fitted peak on the baseline
Dark red: baseline</source>
        <translation>Schwarz: Spektrum
Grau: Untergrundfenster
Rot: angepasster Peak
Grün: angepasster Peak auf der Basislinie
Dunkelrot: Basislinie</translation>
    </message>
    <message>
        <source>Black: spectrum
Red and blue: the two fitted peaks
Green: both peaks on the baseline
Dark red: baseline</source>
        <translation>Schwarz: Spektrum
Rot und Blau: die beiden angepassten Peaks
Grün: beide Peaks auf der Basislinie
Dunkelrot: Basislinie</translation>
    </message>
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
        <source>Automatic…</source>
        <translation>Automatisch…</translation>
    </message>
    <message>
        <source>Automatic calibration</source>
        <translation>Automatische Kalibrierung</translation>
    </message>
    <message>
        <source>The spectrum has no energy calibration. Calibrate it automatically?</source>
        <translation>Das Spektrum hat keine Energiekalibrierung. Automatisch kalibrieren?</translation>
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
    <message>
        <source>Laboratory</source>
        <translation>Labor</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>User Manual</source>
        <translation>Benutzerhandbuch</translation>
    </message>
    <message>
        <source>About Zel Korda Works</source>
        <translation>Über Zel Korda Works</translation>
    </message>
</context>
<context>
    <name>TPrintProtocol</name>
    <message>
        <source> keV)</source>
        <translation> keV)</translation>
    </message>
    <message>
        <source>Zel Korda SN: </source>
        <translation>Zel Korda SN: </translation>
    </message>
    <message>
        <source>, Sample Weight: </source>
        <translation>, Probenmasse: </translation>
    </message>
    <message>
        <source> kg</source>
        <translation> kg</translation>
    </message>
    <message>
        <source>, Sample Time: </source>
        <translation>, Messzeit: </translation>
    </message>
    <message>
        <source> sec., ID: </source>
        <translation> s, ID: </translation>
    </message>
    <message>
        <source>ROI outside spectrum!</source>
        <translation>Auswertebereich außerhalb des Spektrums!</translation>
    </message>
    <message>
        <source>No maximum found!</source>
        <translation>Kein Maximum gefunden!</translation>
    </message>
    <message>
        <source>No inflection point found!</source>
        <translation>Kein Wendepunkt gefunden!</translation>
    </message>
    <message>
        <source>Wrong Sigma!</source>
        <translation>Falsches Sigma!</translation>
    </message>
    <message>
        <source>Peak not significant!</source>
        <translation>Peak nicht signifikant!</translation>
    </message>
    <message>
        <source> counts</source>
        <translation> Impulse</translation>
    </message>
    <message>
        <source>, File: </source>
        <translation>, Datei: </translation>
    </message>
    <message>
        <source>The sample is not valid.</source>
        <translation>Die Probe ist ungültig.</translation>
    </message>
    <message>
        <source>PDF file</source>
        <translation>PDF-Datei</translation>
    </message>
    <message>
        <source>SAMPLE DESCRIPTION</source>
        <translation>PROBENBESCHREIBUNG</translation>
    </message>
    <message>
        <source>Measurement started: %1, %2</source>
        <translation>Messbeginn: %1, %2</translation>
    </message>
    <message>
        <source> (subtracted)</source>
        <translation> (abgezogen)</translation>
    </message>
    <message>
        <source> (not subtracted)</source>
        <translation> (nicht abgezogen)</translation>
    </message>
    <message>
        <source>Uncertainties after +/- are expanded total uncertainties, coverage factor k = %1; &quot;&lt;&quot; states a detection limit.</source>
        <translation>Unsicherheiten nach +/- sind erweiterte Gesamtunsicherheiten, Erweiterungsfaktor k = %1; &quot;&lt;&quot; gibt eine Nachweisgrenze an.</translation>
    </message>
    <message>
        <source>Uncertainties in parentheses are counting uncertainties only, coverage factor k = %1; &quot;&lt;&quot; states a detection limit.</source>
        <translation>Unsicherheiten in Klammern sind nur Zählunsicherheiten, Erweiterungsfaktor k = %1; &quot;&lt;&quot; gibt eine Nachweisgrenze an.</translation>
    </message>
    <message>
        <source>Operator: %1</source>
        <translation>Bearbeiter: %1</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Signature:</source>
        <translation>Unterschrift:</translation>
    </message>
</context>
<context>
    <name>TPrinterForm</name>
    <message>
        <source>PDF files (*.pdf)|*.pdf</source>
        <translation>PDF-Dateien (*.pdf)|*.pdf</translation>
    </message>
    <message>
        <source>Protocol</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>Selected Printer</source>
        <translation>Gewählter Drucker</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Einrichten</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Etikett</translation>
    </message>
    <message>
        <source>PDF file</source>
        <translation>PDF-Datei</translation>
    </message>
    <message>
        <source>No printer: PDF file</source>
        <translation>Kein Drucker: PDF-Datei</translation>
    </message>
    <message>
        <source>The printer %1 could not start the print job.</source>
        <translation>Der Drucker %1 konnte den Druckauftrag nicht beginnen.</translation>
    </message>
</context>
<context>
    <name>TRegister</name>
    <message>
        <source>The register holds a damaged calibration record.</source>
        <translation>Das Register enthält einen beschädigten Kalibrierdatensatz.</translation>
    </message>
    <message>
        <source>The register holds a damaged peak list record.</source>
        <translation>Das Register enthält einen beschädigten Peaklisten-Datensatz.</translation>
    </message>
    <message>
        <source>The register holds a damaged settings record.</source>
        <translation>Das Register enthält einen beschädigten Einstellungsdatensatz.</translation>
    </message>
</context>
<context>
    <name>TSpecConfigForm</name>
    <message>
        <source>Peak Threshold [mV]</source>
        <translation>Peakschwelle [mV]</translation>
    </message>
    <message>
        <source>Time To Peak [µs]</source>
        <translation>Anstiegszeit [µs]</translation>
    </message>
    <message>
        <source>Subtract background spectrum </source>
        <translation>Untergrundspektrum abziehen </translation>
    </message>
    <message>
        <source>The spectrometer subtracts its stored background spectrum from each measurement</source>
        <translation>Das Spektrometer zieht sein gespeichertes Untergrundspektrum von jeder Messung ab</translation>
    </message>
    <message>
        <source>Invalid input values</source>
        <translation>Ungültige Eingabewerte</translation>
    </message>
</context>
<context>
    <name>TSqliteRegister</name>
    <message>
        <source>The register cannot be written or read: %1</source>
        <translation>Das Register kann nicht geschrieben oder gelesen werden: %1</translation>
    </message>
    <message>
        <source>%1 is not a register (not a database file).</source>
        <translation>%1 ist kein Register (keine Datenbankdatei).</translation>
    </message>
    <message>
        <source>The register %1 cannot be read: %2</source>
        <translation>Das Register %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The register %1 is damaged: the file is shorter than its header states.</source>
        <translation>Das Register %1 ist beschädigt: Die Datei ist kürzer, als ihr Kopf angibt.</translation>
    </message>
    <message>
        <source>The register stays locked by another program: %1</source>
        <translation>Das Register bleibt von einem anderen Programm gesperrt: %1</translation>
    </message>
    <message>
        <source>No register is open.</source>
        <translation>Es ist kein Register geöffnet.</translation>
    </message>
    <message>
        <source>The register %1 does not exist.</source>
        <translation>Das Register %1 existiert nicht.</translation>
    </message>
    <message>
        <source>The register %1 cannot be opened: %2</source>
        <translation>Das Register %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>%1 is not a register.</source>
        <translation>%1 ist kein Register.</translation>
    </message>
    <message>
        <source>The register %1 has schema version %2; this program reads schema version %3 and older. Use a newer program.</source>
        <translation>Das Register %1 hat die Schemaversion %2; dieses Programm liest Schemaversion %3 und ältere. Verwenden Sie ein neueres Programm.</translation>
    </message>
    <message>
        <source>The entry %1 was not stored.</source>
        <translation>Der Eintrag %1 wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>A new version of an entry needs a reason.</source>
        <translation>Eine neue Version eines Eintrags braucht eine Begründung.</translation>
    </message>
    <message>
        <source>The register holds no entry %1.</source>
        <translation>Das Register enthält keinen Eintrag %1.</translation>
    </message>
    <message>
        <source>The entry %1 is withdrawn and takes no new version.</source>
        <translation>Der Eintrag %1 ist zurückgezogen und nimmt keine neue Version an.</translation>
    </message>
    <message>
        <source>Withdrawing an entry needs a reason.</source>
        <translation>Das Zurückziehen eines Eintrags braucht eine Begründung.</translation>
    </message>
    <message>
        <source>The entry %1 is withdrawn already.</source>
        <translation>Der Eintrag %1 ist bereits zurückgezogen.</translation>
    </message>
</context>
<context>
    <name>TTrapezoidSolverForm</name>
    <message>
        <source>Trapezoid Solver</source>
        <translation>Trapezauswertung</translation>
    </message>
    <message>
        <source>Checked peaks are evaluated with a trapezoid baseline</source>
        <translation>Angehakte Peaks werden mit einer Trapez-Basislinie ausgewertet</translation>
    </message>
    <message>
        <source>Apply Selection</source>
        <translation>Auswahl übernehmen</translation>
    </message>
    <message>
        <source>Discard Selection</source>
        <translation>Auswahl verwerfen</translation>
    </message>
</context>
<context>
    <name>TUncertaintiesForm</name>
    <message>
        <source>Define uncertainties</source>
        <translation>Unsicherheiten festlegen</translation>
    </message>
    <message>
        <source>Rel. Standard Uncertainty Scale [%]</source>
        <translation>Rel. Standardunsicherheit Waage [%]</translation>
    </message>
    <message>
        <source>Rel- Standard Uncertainty Efficiency Calibration [%]</source>
        <translation>Rel. Standardunsicherheit Effizienzkalibrierung [%]</translation>
    </message>
    <message>
        <source>Maximum Efficiency Curve Deviation [%]</source>
        <translation>Größte Abweichung der Effizienzkurve [%]</translation>
    </message>
    <message>
        <source>Uncertainty Extention Factor</source>
        <translation>Erweiterungsfaktor</translation>
    </message>
    <message>
        <source>Save Uncertainties</source>
        <translation>Unsicherheiten speichern</translation>
    </message>
    <message>
        <source>Uncertainty settings</source>
        <translation>Unsicherheiten</translation>
    </message>
    <message>
        <source>Overwrite previous settings?</source>
        <translation>Bisherige Einstellungen überschreiben?</translation>
    </message>
    <message>
        <source>Attention!</source>
        <translation>Achtung!</translation>
    </message>
    <message>
        <source>One or more values zero or invalid! Continue?</source>
        <translation>Ein oder mehrere Werte null oder ungültig! Fortfahren?</translation>
    </message>
    <message>
        <source>No valid uncertainty settings found! Use menu option &quot;Calibration -&gt; Define uncertainties&quot; for correct definition.</source>
        <translation>Keine gültigen Unsicherheiten gefunden! Sie werden im Menü „Kalibrierung -&gt; Unsicherheiten festlegen“ festgelegt.</translation>
    </message>
</context>
<context>
    <name>TWorkstation</name>
    <message>
        <source>Com port not available! Port selected? Cable connected?</source>
        <translation>Schnittstelle nicht verfügbar! Schnittstelle gewählt? Kabel angeschlossen?</translation>
    </message>
    <message>
        <source>Time out! Port selected? Cable connected?</source>
        <translation>Zeitüberschreitung! Schnittstelle gewählt? Kabel angeschlossen?</translation>
    </message>
    <message>
        <source>Instrument memory access failed!</source>
        <translation>Zugriff auf den Gerätespeicher fehlgeschlagen!</translation>
    </message>
    <message>
        <source>Can not read data while sampling!</source>
        <translation>Während der Messung können keine Daten gelesen werden!</translation>
    </message>
    <message>
        <source>Unexpected response from instrument!</source>
        <translation>Unerwartete Antwort des Geräts!</translation>
    </message>
    <message>
        <source>Could not write to selected directory! Write protection released?</source>
        <translation>Schreiben in das gewählte Verzeichnis fehlgeschlagen! Schreibschutz aufgehoben?</translation>
    </message>
    <message>
        <source>Serial number: </source>
        <translation>Seriennummer: </translation>
    </message>
    <message>
        <source>Firmware version: </source>
        <translation>Firmware-Version: </translation>
    </message>
    <message>
        <source>Instrument version: </source>
        <translation>Geräteversion: </translation>
    </message>
    <message>
        <source>Manufactured: </source>
        <translation>Hergestellt: </translation>
    </message>
    <message>
        <source>Firmware update: </source>
        <translation>Firmware-Aktualisierung: </translation>
    </message>
    <message>
        <source>Currently no analysis setup clipped!</source>
        <translation>Zurzeit sind keine Auswerteeinstellungen gemerkt!</translation>
    </message>
    <message>
        <source>%1: the sample&apos;s energy calibration cannot be turned into energies of the channels; it was left out.</source>
        <translation>%1: die Energiekalibrierung der Probe ergibt keine Energien der Kanäle; sie wurde weggelassen.</translation>
    </message>
    <message>
        <source>%1: the energy calibration is written as a polynomial of the channel that is up to %2 channels off the sample&apos;s.</source>
        <translation>%1: die Energiekalibrierung wird als Polynom des Kanals geschrieben, das bis zu %2 Kanäle von der der Probe abweicht.</translation>
    </message>
    <message>
        <source>%1: the energies of the channel edges give no energy calibration; it was left out.</source>
        <translation>%1: die Energien der Kanalgrenzen ergeben keine Energiekalibrierung; sie wurde weggelassen.</translation>
    </message>
    <message>
        <source>%1: the energy calibration is written as a polynomial of the channel that is up to %2 channels off the file&apos;s channel edges.</source>
        <translation>%1: die Energiekalibrierung wird als Polynom des Kanals geschrieben, das bis zu %2 Kanäle von den Kanalgrenzen der Datei abweicht.</translation>
    </message>
    <message>
        <source>; the energy calibration was left out.</source>
        <translation>; die Energiekalibrierung wurde weggelassen.</translation>
    </message>
    <message>
        <source>%1: the counts of %2 channels beyond the first %3 were left out.</source>
        <translation>%1: die Impulse von %2 Kanälen nach den ersten %3 wurden weggelassen.</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Fertig!</translation>
    </message>
    <message>
        <source>Sample read from instrument, not yet saved!</source>
        <translation>Probe vom Gerät gelesen, noch nicht gespeichert!</translation>
    </message>
    <message>
        <source>Can not clear memory during data download!</source>
        <translation>Der Speicher kann während der Datenübertragung nicht gelöscht werden!</translation>
    </message>
    <message>
        <source>%1: a spectrum of %2 channels; a sample holds at most %3</source>
        <translation>%1: ein Spektrum mit %2 Kanälen; eine Probe fasst höchstens %3</translation>
    </message>
    <message>
        <source>%1: the ADC resolution (%2) and reference voltage give no millivolts per channel, so the energy calibration cannot be converted to channels</source>
        <translation>%1: ADC-Auflösung (%2) und Referenzspannung ergeben keine Millivolt je Kanal, daher lässt sich die Energiekalibrierung nicht auf Kanäle umrechnen</translation>
    </message>
    <message>
        <source>%1 has no energy calibration; the sample&apos;s is kept.</source>
        <translation>%1 hat keine Energiekalibrierung; die der Probe bleibt erhalten.</translation>
    </message>
    <message>
        <source>%1: the energy calibration is taken as a cubic of the energy that is up to %2 channels off the file&apos;s.</source>
        <translation>%1: die Energiekalibrierung wird als kubisches Polynom der Energie übernommen, das bis zu %2 Kanäle von der der Datei abweicht.</translation>
    </message>
    <message>
        <source>%1: the energies of the file follow no cubic of the channel; the calibration taken from them is up to %2 channels off.</source>
        <translation>%1: die Energien der Datei folgen keinem kubischen Polynom des Kanals; die daraus übernommene Kalibrierung weicht bis zu %2 Kanäle ab.</translation>
    </message>
    <message>
        <source>%1: the counts of %2 channels beyond the %3 a sample holds were left out.</source>
        <translation>%1: die Impulse von %2 Kanälen über die %3 einer Probe hinaus wurden weggelassen.</translation>
    </message>
    <message>
        <source>The sample&apos;s spectrum size %1 exceeds the %2 channels a sample holds; nothing was exported.</source>
        <translation>Die Spektrumgröße %1 der Probe übersteigt die %2 Kanäle einer Probe; es wurde nichts exportiert.</translation>
    </message>
    <message>
        <source>Communication failed! Port selected? Cable connected?</source>
        <translation>Verbindung fehlgeschlagen! Schnittstelle gewählt? Kabel angeschlossen?</translation>
    </message>
    <message>
        <source>Cannot write %1 &quot;%2&quot;: %3</source>
        <translation>%1 „%2“ lässt sich nicht schreiben: %3</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>%1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>Could not open </source>
        <translation>Nicht zu öffnen: </translation>
    </message>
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
        <source>Automatic energy / peak width calibration taken</source>
        <translation>Automatische Energie-/Peakbreitenkalibrierung übernommen</translation>
    </message>
    <message>
        <source>Efficiency calibration applied</source>
        <translation>Effizienzkalibrierung übernommen</translation>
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
    <message>
        <source>Imported %1 channels from %2</source>
        <translation>%1 Kanäle importiert aus %2</translation>
    </message>
    <message>
        <source>read from instrument SN:</source>
        <translation>vom Gerät gelesen, SN:</translation>
    </message>
    <message>
        <source>Imported from </source>
        <translation>Importiert aus </translation>
    </message>
    <message>
        <source>%1, %2</source>
        <comment>a list of format names</comment>
        <translation>%1-, %2</translation>
    </message>
    <message>
        <source>%1 or %2</source>
        <comment>the last two of a list of format names</comment>
        <translation>%1- oder %2</translation>
    </message>
    <message>
        <source>%1: not a %2 spectrum file, or it cannot be read</source>
        <translation>%1: keine %2-Spektrumdatei, oder sie ist nicht lesbar</translation>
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
