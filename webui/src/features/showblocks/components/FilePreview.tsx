// The file preview: one file of a show block in a dialog, drawn by its kind, with a Download
// button. Nothing of the file ever runs in this page: an image (SVG included) is drawn as an
// image, a page runs only in a frame sandboxed without this page's origin, text is text.
import { useState } from 'react';
import { Dialog } from '../../../components/ui/dialog';
import { Tabs, TabsContent, TabsList, TabsTrigger } from '../../../components/ui/tabs';
import { saveBlob } from '../../../lib/save';
import { imageType, previewKind } from '../logic';
import { useImageUrl } from './useImageUrl';

export type PreviewView = 'preview' | 'source';

// Scripts may run, in an opaque origin, with no popups, forms or dialogs.
export const FILE_PREVIEW_SANDBOX = 'allow-scripts';

export interface FilePreviewProps {
  name: string;
  mime?: string;
  // null while the file loads; an Error when it could not be loaded.
  data: Uint8Array | null | Error;
  view?: PreviewView;
  onClose(): void;
}

const decoder = new TextDecoder('utf-8', { fatal: true });
const textOf = (data: Uint8Array): string | null => {
  try {
    return decoder.decode(data);
  } catch {
    return null;
  }
};

export function FilePreview({ name, mime, data, view = 'preview', onClose }: FilePreviewProps) {
  const bytes = data instanceof Uint8Array ? data : null;
  return (
    <Dialog title={name} className="file-preview-dialog" onClose={onClose}>
      {data instanceof Error ? <p className="show-note">The file could not be loaded.</p> : bytes ? <Body name={name} mime={mime} data={bytes} view={view} /> : <div className="show-loading" role="status" aria-label="Loading file" />}
      <div className="dialog-buttons">
        <button type="button" className="primary" disabled={!bytes} onClick={() => bytes && saveBlob(new Blob([bytes as BlobPart], { type: 'application/octet-stream' }), name)}>
          Download
        </button>
      </div>
    </Dialog>
  );
}

function Body({ name, mime, data, view }: { name: string; mime?: string; data: Uint8Array; view: PreviewView }) {
  const kind = previewKind(mime, name);
  const [tab, setTab] = useState<PreviewView>(view);
  const image = useImageUrl(kind === 'image' ? data : null, imageType(mime, name));
  const [broken, setBroken] = useState(false);
  if (kind === 'image' && image && !broken) return <img className="file-preview-image" src={image} alt={name} onError={() => setBroken(true)} />;
  const text = textOf(data);
  if (kind === 'html' && text != null) {
    return (
      <Tabs value={tab} onValueChange={(v) => setTab(v as PreviewView)}>
        <TabsList aria-label="Show as">
          <TabsTrigger value="preview">Preview</TabsTrigger>
          <TabsTrigger value="source">Source</TabsTrigger>
        </TabsList>
        <TabsContent value="preview">
          <iframe className="file-preview-frame" title={`Preview of ${name}`} sandbox={FILE_PREVIEW_SANDBOX} srcDoc={text} />
        </TabsContent>
        <TabsContent value="source">
          <Source name={name} text={text} />
        </TabsContent>
      </Tabs>
    );
  }
  if (kind !== 'image' && text != null) return <Source name={name} text={text} />;
  return <p className="show-note">No preview for this file.</p>;
}

const Source = ({ name, text }: { name: string; text: string }) => (
  <pre className="file-preview" tabIndex={0} aria-label={`Contents of ${name}`}>
    {text}
  </pre>
);
