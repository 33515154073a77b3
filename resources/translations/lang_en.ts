<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>MainWindowClass</name>
    <message>
        <source>Guardar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Con Texto</source>
        <translation>With text</translation>
    </message>
    <message>
        <source>Todas</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Una</source>
        <translation>One</translation>
    </message>
    <message>
        <source>Dos</source>
        <translation>Two</translation>
    </message>
    <message>
        <source>Tres</source>
        <translation>Three</translation>
    </message>
    <message>
        <source>Cuatro</source>
        <translation>Four</translation>
    </message>
    <message>
        <source>Cinco</source>
        <translation>Five</translation>
    </message>
</context>
<context>
    <name>DialogNewAlbum</name>
    <message>
        <source>Nuevo Proyecto</source>
        <translation>New project</translation>
    </message>
    <message>
        <source>Número de páginas</source>
        <translation>Number of pages</translation>
    </message>
    <message>
        <source>Abrir proyecto empezado</source>
        <translation>Open project</translation>
    </message>
    <message>
        <source>Álbum</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Lienzo</source>
        <translation>Canvas</translation>
    </message>
    <message>
        <source>Tarjeta</source>
        <translation>Card</translation>
    </message>
    <message>
        <source>Calendario</source>
        <translation>Calendar</translation>
    </message>
    <message>
        <source>Camiseta</source>
        <translation>T-shirt</translation>
    </message>
</context>
<context>
    <name>enviaramigo</name>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>Nuevo</source>
        <translation>New</translation>
    </message>
</context>
<context>
    <name>Page</name>
    <message>
        <source>Fondo</source>
        <translation>Background</translation>
    </message>
</context>
<context>
    <name>ThumberModel</name>
    <message>
        <source>Cargando</source>
        <translation>Loading</translation>
    </message>
</context>
<context>
    <name>SetSize</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>Eje X</source>
        <translation>X-axis</translation>
    </message>
    <message>
        <source>Eje Y</source>
        <translation>Y-axis</translation>
    </message>
    <message>
        <source>Rotar</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>º</source>
        <translation>º</translation>
    </message>
</context>
<context>
    <name>DuplicatePageDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
</context>
</TS>
