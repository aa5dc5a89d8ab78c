#include "PromoboardSDK/PMTranslator.h"

// The texts the client shows before the service's table has arrived.
const std::vector<PMTranslator::BuiltInText>& PMTranslator::builtInTexts()
{
    static const std::vector<BuiltInText> kTexts = {
        {"CLOSE", "Close", "Fermer", "Cerrar"},
        {"SPONSORED", "Promoted", "Sponsorisé", "Patrocinado"},
        {"CLEAR", "Mark all as Read", "Tout lu", "Todo Leído"},
        {"SENDFEEDBACK", "Send Feedback", "Envoyer un Avis", "Enviar Feedback"},
        {"NOTIFICATIONS", "Notifications", "Notifications", "Notificaciones"},
        {"BACK", "Back", "Retour", "Atrás"},
        {"POWEREDBY", "powered by ", "par ", "desarrollado por "},
        {"RECOMMENDATION", "Recommendation", "Recommandation", "Recomendación"},
        {"WEB", "Web", "Web", "Web"},
        {"MORE", "More", "Plus", "Más"},
        {"RECOMMENDED", "Recommended", "Recommandé", "Recomendado"},
        {"YOUHAVENOTIFICATIONS", "You have new notifications", "Vous avez des notifications", "Hay nuevas notificaciones"},
        {"YOUDONOTHAVENOTIFICATIONS", "You have no new notifications", "Vous n'avez pas de notifications", "No hay nuevas notificaciones"},
        {"PROMPT_OPEN_APPSTORE", "Continue to App Store?", "Souhaitez-vous ouvrir l'App Store?", "Abrir el App Store?"},
        {"PROMPT_OPEN_SAFARI", "Continue to Mobile Safari?", "Souhaitez-vous ouvrir Mobile Safari?", "Abrir Safari?"},
        {"PROMPT_UNABLE_TO_OPEN_LINK", "Ouch! This link can't be opened. Sorry.", "Désolé, impossible d'ouvrir ce lien.", "No se puede abrir este enlace."},
        {"PROMPT_OPEN_3RD_PARTY_APP", "We're going to open the related app. Continue?", "Ceci lancera une application. Continuer?", "Abrir otra app?"},
        {"PROMPT_GO_TO_PROMOSERVE", "Are you an app developer interested in the PromoBoard SDK?", "Etes-vous un développeur intéressé par le PromoBoard SDK?", "Eres un desarrollador interesado en el PromoBoard SDK?"},
        {"PLEASE_CONNECT_TO_INTERNET", "Please connect to the internet.", "Merci de vous connecter à Internet.", "Por favor, conectate a internet para continuar."},
        {"ERROR", "Error", "Erreur", "Error"},
        {"YES", "Yes", "Oui", "Sí"},
        {"NO", "No", "Non", "No"},
        {"PROMPT_OPEN_APPSTORE_RATE", "We're going to redirect you to the App Store to review this app.", "Vous allez être rediriger vers l'App Store pour évaluer cette app.", "Va a ser redirigido hacia el App Store para evaluar esta app."},
        {"UNABLE_TO_LAUNCH_CUSTOM_ACTION", "Sorry, we are unable to open this notification.", "Désolé, une erreur s'est produite.", "No podemos abrir este mensaje. Lo sentimos."},
        {"THANKYOU", "Thank you", "Merci", "Gracias"},
        {"PROMPT_REVIEW_SAVED_TO_CLIPBOARD", "Your review %@ is ready to be pasted inside the App Store input field.", "Vous pouvez coller votre commentaire %@ dans l'App Store dès que celui-ci s'ouvre.", "Usted puede pegar su comentario %@ en el App Store cuando se abre."},
        {"PROMPT_UNABLE_TO_GET_NOTIFICATIONS", "We were unable to fetch new notifications. Please try again later.", "Nous n'avons pas réussi à récupérer vos nouvelles données. Merci de ré-essayer plus tard.", "No hemos podido recuperar nuevas notificaciones. Por favor, intenta más tarde."},
        {"PROMPT_SERVER_TOO_BUSY_TITLE", "Server Too Busy", "Serveur Occupé", "Server Busy"},
        {"PROMPT_SERVER_TOO_BUSY_TEXT", "Sorry, we're unable to load this right now. Please try again in a few minutes.", "Désolé, nous ne pouvons pas chargé cette page maintenant. Merci d'essayer plus tard.", "No podemos cargar está página ahora. Por favor, intenta más tarde."},
        {"PROMPT_PAGE_NOT_FOUND_TITLE", "Page Not Found", "Page Introuvable", "Página No Encontrada"},
        {"PROMPT_PAGE_NOT_FOUND_TEXT", "We can't find this. Please send us feedback.", "Nous ne trouvons pas cette adresse. Merci de nous envoyer un message.", "No encontramos está página. Por favor, envía-nos un mensaje."},
        {"PROMPT_UNABLE_TO_ACCESS_PAGE_TITLE", "Sorry", "Désolé", "Lo sentimos"},
        {"PROMPT_UNABLE_TO_ACCESS_PAGE_TEXT", "We're not able to access this page right now. Please try again later.", "Désolé, nous ne pouvons pas chargé cette page maintenant. Merci d'essayer plus tard.", "No podemos cargar está página ahora. Por favor, intenta más tarde."},
    };
    return kTexts;
}
