import { Briefcase, Mail, Phone, Settings, User } from 'lucide-react';
import type { KeyboardEvent } from 'react';
import { ActionBar } from '../../components/ActionBar';
import { FrontLoading } from '../../components/FrontLoading';
import { LoadFailedScreen } from '../../components/LoadFailedScreen';
import { createBusinessContact, getBusinessContacts, updateBusinessContact } from '../../lib/commands';
import { moveFocus } from '../../lib/keyboardFocus';
import type { FrontProps } from '../../lib/navigation';
import { checkContactForm, contactToSave, formFromContact, GENDER_CHOICES } from './contactForm';
import { CheckField, FrontFrame, SectionCard, TextField } from './ScreenParts';
import { useEditorForm } from './useEditorForm';

const ARROW_STEPS: Record<string, number> = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1 };

/**
 * WebKit moves the focus to the next radio on an arrow key without counting
 * it as the keyboard's, so the radio moved to would show no focus outline.
 * The group moves it itself, as the web view does (no wrapping at either end),
 * and chooses that radio with a click of its own.
 */
function moveAmongRadios(event: KeyboardEvent<HTMLElement>) {
  const step = ARROW_STEPS[event.key];
  if (step === undefined || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const radios = [...event.currentTarget.querySelectorAll<HTMLInputElement>('input[type="radio"]')];
  const from = radios.indexOf(event.target as HTMLInputElement);
  if (from < 0) return;
  event.preventDefault();
  const next = radios[from + step];
  if (!next) return;
  moveFocus(next);
  next.click();
}

/** Creates a contact person for a relation, or changes one. */
export function ContactEditor({ record, opened: openings, dispatch }: FrontProps<'contact_editor'>) {
  const { contact, businessId } = record;
  const { opened, reading, form, set, formRef, submit, saveAction } = useEditorForm(contact, openings, {
    toForm: formFromContact,
    read: async (handed) => (await getBusinessContacts(businessId)).find((c) => c.id === handed.id),
    check: checkContactForm,
    store: async (form, opened) => {
      const toSave = contactToSave(form, opened, businessId);
      return opened ? updateBusinessContact(toSave) : createBusinessContact(toSave);
    },
    saved: (staysOpen) => dispatch({ type: 'saved', screen: 'contact_editor', ...(staysOpen && { staysOpen }) }),
  });
  const close = () => dispatch({ type: 'close', screen: 'contact_editor' });
  const title = opened ? 'Contact Bewerken' : 'Nieuw Contact';
  if (reading === 'reading') return <FrontLoading screen="contact_editor" />;
  if (reading === 'failed') return <LoadFailedScreen screen="contact_editor" title={title} onBack={close} />;

  return (
    <FrontFrame
      screen="contact_editor"
      title={title}
      bar={
        <ActionBar
          onBack={close}
          actions={[saveAction]}
        />
      }
    >
      <form id="contact-form" ref={formRef} onSubmit={submit} className="space-y-6">
        <SectionCard icon={<User size={20} />} title="Persoonlijke gegevens">
          <div className="space-y-4">
            <fieldset>
              <legend className="mb-2 text-sm font-medium text-text-primary">Geslacht</legend>
              <div className="flex flex-wrap gap-6" onKeyDown={moveAmongRadios}>
                {GENDER_CHOICES.map((g) => (
                  <label key={g.value} className="flex items-center gap-2 text-sm text-text-primary">
                    <input
                      type="radio"
                      name="contact-gender"
                      value={g.value}
                      checked={form.gender === g.value}
                      onChange={() => set('gender')(g.value)}
                      className="accent-accent-primary"
                    />
                    {g.label}
                  </label>
                ))}
              </div>
            </fieldset>
            <div className="grid gap-4 md:grid-cols-3">
              <TextField id="contact-first-name" label="Voornaam" placeholder="Bijv. Jan" required value={form.firstName} onChange={set('firstName')} />
              <TextField id="contact-middle-name" label="Tussenvoegsel" placeholder="van de" value={form.middleName} onChange={set('middleName')} />
              <TextField id="contact-last-name" label="Achternaam" placeholder="Bijv. Vries" required value={form.lastName} onChange={set('lastName')} />
            </div>
          </div>
        </SectionCard>

        <SectionCard icon={<Briefcase size={20} />} title="Contactgegevens">
          <div className="space-y-4">
            <TextField
              id="contact-role"
              label="Functie"
              placeholder="Bijv. Marketing Manager"
              icon={<Briefcase size={16} />}
              value={form.role}
              onChange={set('role')}
            />
            <TextField
              id="contact-email"
              type="email"
              label="Direct e-mailadres"
              placeholder="jan@voorbeeld.nl"
              icon={<Mail size={16} />}
              value={form.email}
              onChange={set('email')}
            />
            <TextField
              id="contact-phone"
              type="tel"
              label="Mobiel nummer"
              placeholder="06 123 456 78"
              icon={<Phone size={16} />}
              value={form.phone}
              onChange={set('phone')}
            />
          </div>
        </SectionCard>

        <SectionCard icon={<Settings size={20} />} title="Voorkeuren">
          <div className="space-y-4">
            <CheckField
              id="contact-primary"
              label="Primaire contactpersoon"
              help="Deze persoon is het eerste aanspreekpunt voor deze relatie."
              checked={form.isPrimary}
              onChange={set('isPrimary')}
            />
            <CheckField
              id="contact-invoices"
              label="Ontvangt facturen"
              help="Stuur facturen en betalingsherinneringen direct naar dit e-mailadres."
              checked={form.receivesInvoices}
              onChange={set('receivesInvoices')}
            />
          </div>
        </SectionCard>
      </form>
    </FrontFrame>
  );
}
