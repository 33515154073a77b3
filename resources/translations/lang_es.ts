<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>MainWindowClass</name>
    <message>
        <source>Next Page</source>
        <translation>Página siguiente</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Página anterior</translation>
    </message>
    <message>
        <source>Models</source>
        <translation>Modelos</translation>
    </message>
    <message>
        <source>Backs</source>
        <translation>Fondos</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Tamaño:</translation>
    </message>
    <message>
        <source>Photos loaded:</source>
        <translation>Fotos cargadas:</translation>
    </message>
    <message>
        <source>Photos by placing:</source>
        <translation>Fotos por colocar:</translation>
    </message>
    <message>
        <source>Project Info</source>
        <translation>Informacion Proyecto</translation>
    </message>
    <message>
        <source>Add page</source>
        <translation>Añadir página</translation>
    </message>
    <message>
        <source>Remove page</source>
        <translation>Eliminar pagina</translation>
    </message>
    <message>
        <source>Autoflow</source>
        <translation>Autocomponer</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Acercar vista</translation>
    </message>
    <message>
        <source>Ctrl+Left</source>
        <translation>Ctrl+Izq</translation>
    </message>
</context>
<context>
    <name>DialogNewAlbum</name>
    <message>
        <source>Nombre del album</source>
        <translation>Nombre del álbum</translation>
    </message>
    <message>
        <source>crear album</source>
        <translation>crear álbum</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>Delete image</source>
        <translation>Eliminar imagen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>New Page</source>
        <translation>Nueva página</translation>
    </message>
</context>
<context>
    <name>Page</name>
    <message>
        <source>Insert Text</source>
        <translation>Insertar texto</translation>
    </message>
</context>
<context>
    <name>ThumberModel</name>
    <message>
        <source>Incorrect image</source>
        <translation>Imagen incorrecta</translation>
    </message>
    <message>
        <source>The image is not correct.</source>
        <translation>La imagen no es correcta.</translation>
    </message>
</context>
<context>
    <name>FontChooser</name>
    <message>
        <source>Insert text container</source>
        <translation>Insertar contenedor de texto</translation>
    </message>
    <message>
        <source>Write text here</source>
        <translation>Escribir texto aquí</translation>
    </message>
</context>
<context>
    <name>SetSize</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>Please enter the desired size of the container</source>
        <translation>Por favor, introduzca el tamaño deseado</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Altura</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Anchura</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>Please enter the desired position of the container</source>
        <translation>Por favor, introduce la posicion deseada para el contenedor</translation>
    </message>
    <message>
        <source>Rotation</source>
        <translation>Rotación</translation>
    </message>
    <message>
        <source>º</source>
        <translation>º</translation>
    </message>
    <message>
        <source>Block container</source>
        <translation>Bloquear contenedor</translation>
    </message>
    <message>
        <source>Locked container</source>
        <translation>Contenedor bloqueado</translation>
    </message>
</context>
<context>
    <name>DuplicatePageDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Diálogo</translation>
    </message>
    <message>
        <source>Please select the destination page where you would like to copy the contents:</source>
        <translation>Por favor, seleccione la página donde desea copiar el contenido:</translation>
    </message>
</context>
</TS>
