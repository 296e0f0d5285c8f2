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
