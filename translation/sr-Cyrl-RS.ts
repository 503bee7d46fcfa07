<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sr_RS">
<context>
    <name>Object</name>
    <message>
        <source>Object %1 not found</source>
        <translation>Објекат %1 није пронађен</translation>
    </message>
</context>
</TS>
