/*
 * Builds the French message of each error kind. The factory functions return ready-made errors,
 * and MessageForDisplay adds the final period that the application's handler shows.
 */
#include "Exceptions.h"

namespace plat {

// The text is kept both as what() and as Message().
Exception::Exception(const std::string& message)
    : std::runtime_error(message), m_message(message) {}

EConvertError EConvertError::NotAnInteger(const std::string& text)
{
    // Example: text "12a" gives "'12a' n'est pas une valeur entière correcte".
    return EConvertError("'" + text + "' n'est pas une valeur entière correcte");
}

EConvertError EConvertError::NotAFloat(const std::string& text)
{
    return EConvertError("'" + text + "' n'est pas une valeur en virgule flottante correcte");
}

EConvertError EConvertError::CannotAssign(const std::string& source, const std::string& destination)
{
    return EConvertError("Impossible d'affecter " + source + " à " + destination);
}

EListError EListError::IndexOutOfBounds(long long index)
{
    // std::to_string writes the index as signed decimal, so -1 gives "(-1)".
    return EListError("Indice de liste hors limites (" + std::to_string(index) + ")");
}

EReadError::EReadError() : Exception("Erreur de lecture du flux") {}
EWriteError::EWriteError() : Exception("Erreur d'écriture dans le flux") {}

// The reason follows the quoted path after a period and a space, unchanged.
EFOpenError::EFOpenError(const std::string& path, const std::string& reason)
    : Exception("Impossible d'ouvrir le fichier \"" + path + "\". " + reason) {}

EFCreateError::EFCreateError(const std::string& path, const std::string& reason)
    : Exception("Impossible de créer le fichier \"" + path + "\". " + reason) {}

EInvalidGraphic EInvalidGraphic::BadBitmap() { return EInvalidGraphic("Image bitmap incorrecte"); }

EInvalidGraphic EInvalidGraphic::UnknownExtension(const std::string& extensionWithoutDot)
{
    return EInvalidGraphic("Extension de fichier image inconnue (." + extensionWithoutDot + ")");
}

EPrinter EPrinter::NoDefaultPrinter() { return EPrinter("Aucune imprimante par défaut sélectionnée"); }
EPrinter EPrinter::NotSupported() { return EPrinter("Opération non supportée par l'imprimante sélectionnée"); }
EPrinter EPrinter::Printing() { return EPrinter("Impression en cours"); }
EPrinter EPrinter::NotPrinting() { return EPrinter("L'imprimante n'imprime pas pour l'instant"); }
EPrinter EPrinter::Cancelled() { return EPrinter("Impression annulée : le document n'a pas été imprimé"); }
EPrinter EPrinter::CancelledTooLate()
{
    return EPrinter("Impression annulée trop tard : l'imprimante a déjà le document");
}

EOutOfMemory::EOutOfMemory() : Exception("Mémoire insuffisante") {}

std::string MessageForDisplay(const std::string& message)
{
    // The bytes are compared unsigned, so any byte from 128 up also counts as above the period.
    // "flux" becomes "flux.", while "(3)" and an empty message stay as they are.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

} // namespace plat
