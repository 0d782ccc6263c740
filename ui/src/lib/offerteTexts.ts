// The built-in accompanying texts of a quote: a new quote starts with them,
// and the settings page can put them back.

export const DEFAULT_OFFERTE_INTRO =
  'Hartelijk dank voor uw interesse in onze diensten. Naar aanleiding van uw aanvraag hebben wij met plezier de volgende offerte voor u opgesteld. Wij streven ernaar u een duidelijk en volledig overzicht te bieden van de werkzaamheden en de bijbehorende kosten.';

export const DEFAULT_OFFERTE_OUTRO = [
  'Het totaalbedrag is inclusief btw, tenzij anders aangegeven. Deze offerte is geldig tot de hierboven vermelde datum.',
  'Bij akkoord vernemen wij dat graag van u, waarna wij de samenwerking zo spoedig mogelijk kunnen opstarten. Heeft u vragen of wenst u aanpassingen? Neem dan gerust contact met ons op — wij helpen u graag verder.',
  'Wij hopen op een prettige samenwerking.',
].join('\n\n');
