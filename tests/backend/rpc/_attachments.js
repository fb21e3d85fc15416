// Attachments as a message or a new todo carries them: the records without their bytes.
export const attachmentList = (z) =>
  z
    .array(
      z.object({
        id: z.string().min(1),
        uri: z.string().min(1),
        originalName: z.string().max(1000),
        mimeType: z.string().max(255),
        fileSize: z.number().int().nonnegative().max(52_428_800),
        createdAt: z.number(),
        modifiedAt: z.number(),
        status: z.string(),
        isPublic: z.boolean().optional(),
        permissions: z.number().nullish(),
      }),
    )
    .max(10);
