import { Building2, FileText, Globe, Mail, MapPin, Phone } from 'lucide-react';
import { ActionBar } from '../../components/ActionBar';
import { FrontLoading } from '../../components/FrontLoading';
import { LoadFailedScreen } from '../../components/LoadFailedScreen';
import { createBusiness, getBusinesses, getCompany, updateBusiness } from '../../lib/commands';
import type { FrontProps } from '../../lib/navigation';
import { recordFeature } from '../../lib/telemetry';
import {
  checkBusinessForm,
  COUNTRIES,
  formFromBusiness,
  newBusiness,
  updatedBusiness,
} from './businessForm';
import { CheckField, FrontFrame, SectionCard, TextField } from './ScreenParts';
import { useEditorForm } from './useEditorForm';

/** Creates a relation, or changes the one it was opened with. */
export function BusinessEditor({ record, opened: openings, dispatch }: FrontProps<'business_editor'>) {
  const { opened, reading, form, set, formRef, submit, saveAction } = useEditorForm(record, openings, {
    toForm: formFromBusiness,
    read: async (handed) => (await getBusinesses()).find((b) => b.id === handed.id),
    check: checkBusinessForm,
    store: async (form, opened) => {
      if (opened) {
        const business = updatedBusiness(opened, form);
        await updateBusiness(business);
        return business;
      }
      const company = await getCompany();
      const created = await createBusiness(newBusiness(company.id, form));
      recordFeature('business_created');
      return created;
    },
    saved: (staysOpen) => dispatch({ type: 'saved', screen: 'business_editor', ...(staysOpen && { staysOpen }) }),
  });
  const close = () => dispatch({ type: 'close', screen: 'business_editor' });

  const knownCountry = COUNTRIES.some((c) => c.code === form.country);
  const title = opened ? 'Relatie Bewerken' : 'Nieuwe Relatie Toevoegen';
  if (reading === 'reading') return <FrontLoading screen="business_editor" />;
  if (reading === 'failed') return <LoadFailedScreen screen="business_editor" title={title} onBack={close} />;

  return (
    <FrontFrame
      screen="business_editor"
      title={title}
      bar={
        <ActionBar
          onBack={close}
          actions={[
            { id: 'cancel', label: 'Annuleren', align: 'right', onClick: close },
            saveAction,
          ]}
        />
      }
    >
      <form id="business-form" ref={formRef} onSubmit={submit} className="space-y-6">
        <SectionCard icon={<FileText size={20} />} title="Basisgegevens">
          <div className="space-y-4">
            <TextField id="business-kvk" label="KvK-nummer" placeholder="Bijv. 12345678" value={form.kvkNumber} onChange={set('kvkNumber')} />
            <TextField
              id="business-name"
              label="Bedrijfsnaam"
              placeholder="Volledige bedrijfsnaam"
              required
              value={form.name}
              onChange={set('name')}
            />
            <fieldset>
              <legend className="mb-2 text-sm font-medium text-text-primary">Relatietype</legend>
              <div className="flex gap-6">
                <CheckField id="business-customer" label="Klant" checked={form.isCustomer} onChange={set('isCustomer')} />
                <CheckField id="business-supplier" label="Leverancier" checked={form.isSupplier} onChange={set('isSupplier')} />
              </div>
            </fieldset>
            <div>
              <label htmlFor="business-country" className="mb-1 block text-sm font-medium text-text-primary">
                Land (ISO-code)
              </label>
              <select id="business-country" value={form.country} onChange={(e) => set('country')(e.target.value)} className="w-full px-3 py-2">
                {!knownCountry && <option value={form.country}>{form.country}</option>}
                {COUNTRIES.map((c) => (
                  <option key={c.code} value={c.code}>
                    {c.label}
                  </option>
                ))}
              </select>
              <p className="mt-1 text-xs text-text-muted">
                Dit veld wordt gebruikt voor BTW-rubrieken (NL/EU/niet-EU). Kies bij voorkeur een 2-letterige landcode.
              </p>
            </div>
          </div>
        </SectionCard>

        <SectionCard icon={<MapPin size={20} />} title="Adresgegevens">
          <div className="grid gap-4 md:grid-cols-2">
            <TextField id="business-street" className="md:col-span-2" label="Straat" placeholder="Bijv. Keizersgracht" value={form.street} onChange={set('street')} />
            <TextField id="business-house-number" label="Huisnummer" placeholder="Bijv. 124" value={form.houseNumber} onChange={set('houseNumber')} />
            <TextField id="business-postal-code" label="Postcode" placeholder="1234 AB" value={form.postalCode} onChange={set('postalCode')} />
            <TextField id="business-city" className="md:col-span-2" label="Plaats" placeholder="Bijv. Amsterdam" value={form.city} onChange={set('city')} />
          </div>
        </SectionCard>

        <SectionCard icon={<Building2 size={20} />} title="Administratie">
          <div className="space-y-4">
            <TextField id="business-vat" label="Btw-identificatienummer" placeholder="NL000000000B01" value={form.vatNumber} onChange={set('vatNumber')} />
            <TextField
              id="business-website"
              label="Website"
              placeholder="www.voorbeeld.nl"
              icon={<Globe size={16} />}
              value={form.website}
              onChange={set('website')}
            />
            <TextField
              id="business-email"
              type="email"
              label="Algemeen e-mailadres"
              placeholder="info@voorbeeld.nl"
              icon={<Mail size={16} />}
              help="Algemeen adres van het bedrijf. Wordt gebruikt bij het mailen van facturen, maar niet op de factuur of offerte getoond."
              value={form.email}
              onChange={set('email')}
            />
            <TextField
              id="business-phone"
              type="tel"
              label="Algemeen telefoonnummer"
              placeholder="010 - 123 45 67"
              icon={<Phone size={16} />}
              value={form.phone}
              onChange={set('phone')}
            />
          </div>
        </SectionCard>
      </form>
    </FrontFrame>
  );
}
