import type { Company } from '../../lib/types';
import { fontStack, invoiceTemplates, type DesignColors, type PreviewDates, type TemplateId } from './designRules';
import { designs } from './PreviewDesigns';
import { sheetFrom } from './PreviewBlocks';
import './previewFonts';

export interface InvoicePreviewProps {
  template: TemplateId;
  /** As typed, not yet checked. */
  colors: DesignColors;
  /** With the screen's current logo size and alignment. */
  company: Company;
  /** A data URL; the logo is only ever drawn as an image, so an SVG's own markup never runs. */
  logoPreview: string | null;
  previewDates: PreviewDates;
  hideCompanyName: boolean;
  invoiceFont: string;
}

/** The sample invoice on an A4 sheet in the chosen design, redrawn with every change. */
export function InvoicePreview(props: InvoicePreviewProps) {
  const sheet = sheetFrom(props);
  const Design = designs[props.template];
  const name = invoiceTemplates.find((t) => t.id === props.template)?.name ?? props.template;
  return (
    <div className="w-full max-w-[210mm] origin-top scale-75 py-10 md:scale-90">
      <section
        aria-label={`Voorbeeld: ${name}`}
        className="flex w-full flex-col rounded-sm bg-white shadow-2xl"
        style={{
          aspectRatio: '210 / 297',
          padding: '20mm',
          fontSize: '9pt',
          color: sheet.secondary,
          fontFamily: fontStack(props.invoiceFont),
          // Clip, not hide: a hidden overflow would stop the sheet growing with a long content.
          ...(props.template === 'studio' && { borderRadius: '12px', overflow: 'clip' }),
        }}
      >
        <Design sheet={sheet} />
      </section>
    </div>
  );
}
