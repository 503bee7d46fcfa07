<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sr_ME">
<context>
    <name>Object</name>
    <message>
        <source>Object %1 not found</source>
        <translation>Object %1 not found</translation>
    </message>
</context>
</TS>
