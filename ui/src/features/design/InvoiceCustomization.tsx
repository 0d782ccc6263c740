import {
  AlignCenter,
  AlignLeft,
  AlignRight,
  Building2,
  LayoutTemplate,
  Loader2,
  Palette,
  Save,
  Type,
  Upload,
} from 'lucide-react';
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { ActionBar } from '../../components/ActionBar';
import { AlertBanner } from '../../components/AlertBanner';
import { Card } from '../../components/Card';
import { SaveStatusText, useSaveStatus } from '../../components/SaveStatusText';
import { useAttachmentCopies } from '../../lib/attachmentCopies';
import { ensureInvoiceFontCached, getCompany, getLogoBase64 } from '../../lib/commands';
import { afterCompanySaves, storeCompanyChanges } from '../../lib/companyRecord';
import { asSave } from '../../lib/saves';
import { changedFields, fieldsTypedSince } from '../../lib/typedSince';
import { storageReason } from '../../lib/failureText';
import type { FrontProps } from '../../lib/navigation';
import { useShownAgain } from '../../lib/screenShown';
import { useShownOpening } from '../../lib/typedSince';
import { onPress, useOneAtATime } from '../../lib/oneAtATime';
import { openFileDialog } from '../../lib/services';
import { useToast } from '../../lib/toast';
import type { Company } from '../../lib/types';
import {
  chooseTemplate,
  choicesFromCompany,
  initialChoices,
  invoiceFonts,
  invoiceTemplates,
  isValidColor,
  LOGO_SIZE,
  logoAlignments,
  logoDataUrl,
  previewDatesFrom,
  recordToSave,
  type DesignChoices,
  type DesignColors,
  type FontId,
  type TemplateId,
} from './designRules';
import { InvoicePreview } from './InvoicePreview';

export const UPLOAD_FAILED = 'Fout bij uploaden van logo. Probeer een ander bestand.';
export const FONT_NOT_CACHED =
  'Opgeslagen, maar het lettertype kon niet worden gedownload. De PDF gebruikt het standaardlettertype tot de download lukt.';

const ALIGN_ICONS: Record<string, ReactNode> = {
  left: <AlignLeft size={16} />,
  center: <AlignCenter size={16} />,
  right: <AlignRight size={16} />,
};

const COLOR_ROWS: readonly { role: keyof DesignColors; label: string; note: string }[] = [
  { role: 'primary', label: 'Primaire Kleur', note: 'Wordt gebruikt voor headers en accenten' },
  { role: 'secondary', label: 'Secundaire Kleur', note: 'Wordt gebruikt voor teksten en details' },
  { role: 'accent', label: 'Accent Kleur', note: 'Wordt gebruikt voor labels en markeringen' },
];

function Heading({ icon, children }: { icon: ReactNode; children: ReactNode }) {
  return (
    <h2 className="mb-4 flex items-center gap-2 font-semibold text-text-primary">
      <span className="text-accent-primary">{icon}</span>
      {children}
    </h2>
  );
}

/** How invoice PDFs look: design, logo, name, font and colours, with a live preview. */
export function InvoiceCustomization({ dispatch }: FrontProps<'invoice_customization'>) {
  const toast = useToast();
  // The record as read or saved last, so a save writes only what the user changed.
  const [stored, setStored] = useState<Company | null>(null);
  const [company, setCompany] = useState<Company | null>(null);
  const [choices, setChoices] = useState<DesignChoices>(initialChoices);
  const [logo, setLogo] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [banner, setBanner] = useState<string | null>(null);
  const [previewDates] = useState(() => previewDatesFrom(new Date()));
  const { status, show: showStatus, clear: clearStatus } = useSaveStatus();

  const show = async (record: Company, live: () => boolean) => {
    setStored(record);
    setCompany(record);
    setChoices(choicesFromCompany(record));
    setLogo(null);
    if (!record.logo_path) return;
    try {
      const url = logoDataUrl(await getLogoBase64(record.logo_path));
      if (live()) setLogo(url);
    } catch (e) {
      console.error('Failed to load logo:', e);
    }
  };

  useEffect(() => {
    let live = true;
    afterCompanySaves(getCompany)
      .then(async (record) => {
        if (live) await show(record, () => live);
      })
      .catch((e: unknown) => console.error('Failed to load company:', e));
    return () => {
      live = false;
    };
  }, []);

  // The company may have been stored meanwhile: untouched choices show it as
  // stored now; choices made stay, also those made while it is read.
  const untouched = useRef(true);
  untouched.current =
    !stored || !company || Object.keys(changedFields(recordToSave(stored, choicesFromCompany(stored)), recordToSave(company, choices))).length === 0;
  useShownAgain(() => {
    if (!untouched.current) return;
    afterCompanySaves(getCompany).then(
      async (record) => {
        if (untouched.current) await show(record, () => untouched.current);
      },
      (e: unknown) => console.error('Failed to load company:', e),
    );
  });

  const back = () => dispatch({ type: 'close', screen: 'invoice_customization' });
  const change = (next: Partial<DesignChoices>) => setChoices((c) => ({ ...c, ...next }));
  const setColor = (role: keyof DesignColors, value: string) =>
    setChoices((c) => ({ ...c, colors: { ...c.colors, [role]: value } }));

  const once = useOneAtATime();
  // Logos copied into the data folder while the screen is open that no saved
  // record names yet, and the one being copied; the screen is drawn anew for
  // each opening, so it is shown as long as it is mounted.
  const copies = useAttachmentCopies();
  const opening = useShownOpening();
  const mounted = useMemo(() => opening.sent(), [opening]);
  // The logo on the screen now, as the record will name it.
  const shownLogoPath = useRef<string | null | undefined>(null);
  shownLogoPath.current = company?.logo_path;

  const upload = async () => {
    if (!company) return;
    try {
      const path = await openFileDialog({
        directory: false,
        multiple: false,
        filters: [{ name: 'Image', extensions: ['png', 'jpg', 'jpeg', 'svg'] }],
      });
      if (!path) return;
      await copies.copy(path, mounted, async (relative) => {
        const url = logoDataUrl(await getLogoBase64(relative));
        // A logo copied here and replaced before any save is no one's.
        const replaced = shownLogoPath.current;
        if (replaced) void copies.discard([replaced]);
        setLogo(url);
        setCompany((c) => c && { ...c, logo_path: relative });
      });
    } catch (e) {
      console.error('Failed to upload logo:', e);
      const reason = storageReason(e);
      setBanner(reason ? `Fout bij uploaden van logo. ${reason}` : UPLOAD_FAILED);
    }
  };

  const removeLogo = () => {
    // A copy no save took goes at once; the stored logo stays in the folder.
    if (company?.logo_path) void copies.discard([company.logo_path]);
    setLogo(null);
    setCompany((c) => c && { ...c, logo_path: null });
  };

  const save = async () => {
    if (!stored || !company) return;
    setSaving(true);
    clearStatus();
    let edited = company;
    let sending: string[] = [];
    let written = false;
    try {
      // The copy it waits for and the design are one save: it begins before
      // the wait, so the program's end waits for both.
      const record = await asSave(async (within) => {
        // A logo still being copied is stored with the design: the save waits
        // for it, and an upload that failed (the banner says so) stops it.
        const copy = await copies.copyForSave();
        if (copy === null) return null;
        if (copy) edited = { ...edited, logo_path: copy };
        sending = copies.take(edited.logo_path ? [edited.logo_path] : []);
        return storeCompanyChanges(stored, recordToSave(edited, choices), within);
      });
      if (record === null) return;
      written = true;
      setStored(record);
      // A logo chosen while the save ran stays on the screen.
      setCompany((shown) => shown && fieldsTypedSince(record, edited, shown));
      if (choices.font !== 'default') {
        try {
          await ensureInvoiceFontCached(choices.font);
        } catch (e) {
          // The save stands; the export falls back to the standard font until a download works.
          console.warn('Could not cache invoice font for PDF:', e);
          toast({ message: FONT_NOT_CACHED, variant: 'warning' });
        }
      }
      showStatus('success');
    } catch (e) {
      if (!written) copies.giveBack(sending, mounted());
      console.error('Failed to save settings:', e);
      showStatus('error', storageReason(e));
    } finally {
      setSaving(false);
    }
  };

  const template = invoiceTemplates.find((t) => t.id === choices.template) ?? invoiceTemplates[0];

  return (
    <div data-testid="front-invoice_customization" className="flex h-screen flex-col bg-bg">
      <ActionBar
        onBack={back}
        actions={
          company
            ? [
                {
                  id: 'save',
                  label: 'Opslaan',
                  icon: <Save size={16} />,
                  primary: true,
                  align: 'right',
                  loading: saving,
                  loadingLabel: 'Opslaan...',
                  onClick: save,
                },
              ]
            : []
        }
      />
      {!company ? (
        // The back button above stays, so a failed load never traps the user here.
        <p className="p-6 text-text-secondary">Laden...</p>
      ) : (
        <>
          <div className="flex items-center justify-between gap-4 px-6 pt-4">
            <div>
              <h1 className="text-2xl font-bold text-text-primary">Factuur Opmaak</h1>
              <p className="text-sm text-text-secondary">Pas het uiterlijk van je facturen aan</p>
            </div>
            <SaveStatusText status={status} />
          </div>
          {banner && (
            <div className="px-6 pt-4">
              <AlertBanner variant="error" onDismiss={() => setBanner(null)}>
                {banner}
              </AlertBanner>
            </div>
          )}
          <div className="flex min-h-0 flex-1 gap-6 p-6">
            <aside className="w-80 shrink-0 space-y-4 overflow-y-auto pr-1">
              <Card>
                <Heading icon={<LayoutTemplate size={18} />}>Template</Heading>
                <label htmlFor="design-template" className="mb-1 block text-sm font-medium text-text-secondary">
                  Selecteer Template
                </label>
                <select
                  id="design-template"
                  value={choices.template}
                  onChange={(e) => setChoices((c) => chooseTemplate(c, e.target.value as TemplateId))}
                  className="w-full px-3 py-2 text-sm"
                >
                  {invoiceTemplates.map((t) => (
                    <option key={t.id} value={t.id}>
                      {t.name}
                    </option>
                  ))}
                </select>
                <p className="mt-2 text-sm text-text-secondary">{template.description}</p>
                <p className="mt-2 text-xs text-warning">
                  Let op: wisselen van template reset de kleuren naar de standaard van dat template.
                </p>
              </Card>

              <Card>
                <Heading icon={<Upload size={18} />}>Logo</Heading>
                <button
                  type="button"
                  onClick={onPress(() => once('upload', upload))}
                  className="flex w-full flex-col items-center justify-center gap-1 rounded-lg border-2 border-dashed border-border p-4 text-sm text-text-secondary hover:border-accent-primary"
                >
                  {logo ? (
                    <img src={logo} alt="Logo" className="max-h-32 max-w-full object-contain" />
                  ) : (
                    <>
                      <Upload size={24} />
                      <span className="font-medium text-text-primary">Upload een logo</span>
                      <span className="text-xs">PNG, JPG, SVG</span>
                    </>
                  )}
                </button>
                {copies.copying !== null && (
                  <p role="status" aria-busy="true" className="mt-2 flex items-center gap-2 text-sm text-text-secondary">
                    <Loader2 size={16} className="shrink-0 animate-spin text-accent-primary" />
                    <span className="truncate">{copies.copying} wordt gekopieerd...</span>
                  </p>
                )}
                {logo && (
                  <button type="button" onClick={removeLogo} className="mt-2 text-sm text-danger hover:underline">
                    Logo verwijderen
                  </button>
                )}
                <div className="mt-4 flex items-center justify-between text-sm">
                  <label htmlFor="design-logo-size" className="font-medium text-text-secondary">
                    Grootte
                  </label>
                  <span className="text-text-primary">{choices.logoSize}pt</span>
                </div>
                <input
                  id="design-logo-size"
                  type="range"
                  min={LOGO_SIZE.min}
                  max={LOGO_SIZE.max}
                  step={LOGO_SIZE.step}
                  value={choices.logoSize}
                  onChange={(e) => change({ logoSize: Number(e.target.value) })}
                  className="w-full accent-accent-primary"
                />
                <div className="flex justify-between text-xs text-text-muted">
                  <span>Klein</span>
                  <span>Groot</span>
                </div>
                <p className="mt-4 mb-1 text-sm font-medium text-text-secondary">Uitlijning (PDF)</p>
                <div className="flex gap-2">
                  {logoAlignments.map((a) => (
                    <button
                      key={a.value}
                      type="button"
                      title={a.label}
                      aria-pressed={choices.logoAlignment === a.value}
                      onClick={() => change({ logoAlignment: a.value })}
                      className={`flex flex-1 items-center justify-center gap-1 rounded-lg border px-2 py-1.5 text-sm ${
                        choices.logoAlignment === a.value
                          ? 'border-accent-primary bg-accent-primary text-white'
                          : 'border-border text-text-secondary hover:bg-bg'
                      }`}
                    >
                      {ALIGN_ICONS[a.value]}
                      {a.label}
                    </button>
                  ))}
                </div>
              </Card>

              <Card>
                <Heading icon={<Building2 size={18} />}>Weergave</Heading>
                <div className="flex items-start gap-2">
                  <input
                    id="design-hide-name"
                    type="checkbox"
                    checked={choices.hideCompanyName}
                    onChange={(e) => change({ hideCompanyName: e.target.checked })}
                    className="mt-1 h-4 w-4 accent-accent-primary"
                  />
                  <div>
                    <label htmlFor="design-hide-name" className="text-sm font-medium text-text-primary">
                      Bedrijfsnaam verbergen op facturen
                    </label>
                    <p className="text-xs text-text-secondary">
                      Logo blijft zichtbaar; alleen de bedrijfsnaam wordt niet getoond in de preview en in de PDF.
                    </p>
                  </div>
                </div>
                <label
                  htmlFor="design-font"
                  className="mt-4 mb-1 flex items-center gap-1 text-sm font-medium text-text-secondary"
                >
                  <Type size={14} /> Lettertype
                </label>
                <select
                  id="design-font"
                  value={choices.font}
                  onChange={(e) => change({ font: e.target.value as FontId })}
                  className="w-full px-3 py-2 text-sm"
                >
                  {invoiceFonts.map((f) => (
                    <option key={f.id} value={f.id}>
                      {f.name}
                    </option>
                  ))}
                </select>
                <p className="mt-1 text-xs text-text-secondary">Gebruikt in de preview en in de uitgevoerde PDF.</p>
              </Card>

              <Card>
                <Heading icon={<Palette size={18} />}>Kleuren</Heading>
                <div className="space-y-4">
                  {COLOR_ROWS.map(({ role, label, note }) => {
                    const value = choices.colors[role];
                    return (
                      <div key={role}>
                        <label htmlFor={`design-color-${role}`} className="mb-1 block text-sm font-medium text-text-secondary">
                          {label}
                        </label>
                        <div className="flex items-center gap-2">
                          <input
                            type="color"
                            aria-label={`Kleurkiezer ${label}`}
                            value={isValidColor(value) ? value.toLowerCase() : '#000000'}
                            onChange={(e) => setColor(role, e.target.value)}
                            className="h-10 w-10 shrink-0 cursor-pointer rounded-lg border border-border"
                            style={{ background: isValidColor(value) ? value : undefined }}
                          />
                          <input
                            id={`design-color-${role}`}
                            type="text"
                            value={value}
                            onChange={(e) => setColor(role, e.target.value)}
                            className="w-full px-3 py-2 font-mono text-sm uppercase"
                          />
                        </div>
                        <p className="mt-1 text-xs text-text-muted">{note}</p>
                      </div>
                    );
                  })}
                </div>
              </Card>
            </aside>

            <div className="flex min-w-0 flex-1 justify-center overflow-y-auto rounded-xl bg-gray-100 p-8 shadow-inner dark:bg-neutral-950">
              <InvoicePreview
                template={choices.template}
                colors={choices.colors}
                company={{ ...company, logo_size: choices.logoSize, logo_alignment: choices.logoAlignment }}
                logoPreview={logo}
                previewDates={previewDates}
                hideCompanyName={choices.hideCompanyName}
                invoiceFont={choices.font}
              />
            </div>
          </div>
        </>
      )}
    </div>
  );
}
